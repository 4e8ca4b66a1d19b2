// Named nodes and the wires between them; cooks every node once per frame, each node after
// the nodes whose output it uses, handing outputs on by value.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/node.h"

namespace qv::host {

enum class LinkKind { SopParameter, ChopParameter, Input };

struct Link {
    LinkKind kind = LinkKind::Input;
    std::string target;
    std::string parameter;  // for parameter links
    int32_t input = 0;      // for input links
    std::string source;
};

class Graph {
  public:
    // HostError when a node of that name exists.
    Node& add(std::unique_ptr<Node> node);
    Node* find(std::string_view name);
    const Node* find(std::string_view name) const;
    // HostError "unknown node".
    Node& at(std::string_view name);

    // Validated now: both nodes exist, the parameter is declared with the right kind, the
    // source is of the right family, the target takes another input.
    void linkSop(std::string_view target, std::string_view parameter, std::string_view source);
    void linkChop(std::string_view target, std::string_view parameter, std::string_view source);
    void linkInput(std::string_view target, std::string_view source);

    // Sources before the nodes that use them, otherwise in the order added. HostError on a
    // cycle.
    std::vector<Node*> cookOrder() const;
    void cookFrame(double fps);

    const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }
    const std::vector<Link>& links() const { return links_; }

  private:
    void pull(Node& target) const;

    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Link> links_;
};

}  // namespace qv::host
