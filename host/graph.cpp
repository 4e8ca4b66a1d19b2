/*
 * Holds named nodes and the links between them, and cooks them frame by frame. Links store node
 * names, not pointers, and are checked for kind and family when made. Each frame, cookFrame()
 * derives an order in which sources precede their targets, then pulls every node's linked outputs
 * into it just before cooking it.
 */
#include "host/graph.h"

#include <algorithm>

#include "host/host_error.h"

namespace qv::host {

Node& Graph::add(std::unique_ptr<Node> node) {
    if (!node)
        throw HostError("no node to add");
    // Names must be unique because links and lookups identify a node by name alone.
    if (find(node->name()))
        throw HostError("a node named " + node->name() + " exists already");
    nodes_.push_back(std::move(node));
    // The vector holds pointers, so this reference stays valid when later additions make it grow.
    return *nodes_.back();
}

Node* Graph::find(std::string_view name) {
    for (auto& node : nodes_) {
        if (node->name() == name)
            return node.get();
    }
    return nullptr;
}

const Node* Graph::find(std::string_view name) const {
    return const_cast<Graph*>(this)->find(name);
}

Node& Graph::at(std::string_view name) {
    Node* node = find(name);
    if (!node)
        throw HostError("unknown node \"" + std::string(name) + "\"");
    return *node;
}

namespace {

void requireKind(const Node& node, std::string_view parameter, ParameterKind kind) {
    const Parameter& p = node.parameter(parameter);
    if (p.kind() != kind)
        throw HostError("parameter \"" + std::string(parameter) + "\" of node " + node.name() +
                        " is a " + kindName(p.kind()) + " parameter, not a " + kindName(kind) +
                        " parameter");
}

void requireFamily(const Node& node, OperatorFamily family) {
    if (node.family() != family)
        throw HostError("node " + node.name() + " is a " + familyName(node.family()) + ", not a " +
                        familyName(family));
}

}  // namespace

// All checks run before the link is stored, so a call that throws leaves the wiring as it was. The
// 0 is a filler: pull() reads the input index for Input links only.
void Graph::linkSop(std::string_view target, std::string_view parameter, std::string_view source) {
    Node& to = at(target);
    Node& from = at(source);
    requireKind(to, parameter, ParameterKind::Sop);
    requireFamily(from, OperatorFamily::Sop);
    links_.push_back({LinkKind::SopParameter, to.name(), std::string(parameter), 0, from.name()});
}

void Graph::linkChop(std::string_view target, std::string_view parameter, std::string_view source) {
    Node& to = at(target);
    Node& from = at(source);
    requireKind(to, parameter, ParameterKind::Chop);
    requireFamily(from, OperatorFamily::Chop);
    links_.push_back({LinkKind::ChopParameter, to.name(), std::string(parameter), 0, from.name()});
}

void Graph::linkInput(std::string_view target, std::string_view source) {
    Node& to = at(target);
    Node& from = at(source);
    // An input must come from the target's own family, whereas parameter links may cross families.
    requireFamily(from, to.family());
    // The next free input is the number of Input links the target already has. With maxInputs 2,
    // the first two links get 0 and 1, and a third computes 2 and is refused.
    const auto index =
        static_cast<int32_t>(std::count_if(links_.begin(), links_.end(), [&](const Link& l) {
            return l.kind == LinkKind::Input && l.target == to.name();
        }));
    if (index >= to.info().maxInputs)
        throw HostError("node " + to.name() + " takes at most " +
                        std::to_string(to.info().maxInputs) + " input(s)");
    links_.push_back({LinkKind::Input, to.name(), "", index, from.name()});
}

std::vector<Node*> Graph::cookOrder() const {
    // Repeatedly take the first node, in the order added, whose sources are all placed.
    std::vector<Node*> order;
    std::vector<bool> placed(nodes_.size(), false);
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i]->name() == name)
                return i;
        }
        return nodes_.size();
    };
    while (order.size() < nodes_.size()) {
        bool progress = false;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (placed[i])
                continue;
            const bool ready = std::all_of(links_.begin(), links_.end(), [&](const Link& l) {
                // A link blocks only its own target, so a node without incoming links is ready at
                // once.
                return l.target != nodes_[i]->name() || placed[indexOf(l.source)];
            });
            if (ready) {
                placed[i] = true;
                order.push_back(nodes_[i].get());
                progress = true;
                // Restarting from the first node keeps the order close to that of adding. For A,
                // B, C with A fed by B, the result is B, A, C; without the restart it would be B,
                // C, A.
                break;
            }
        }
        // A full scan that places nothing means the remaining nodes wait on each other; a node
        // linked to itself ends here too.
        if (!progress)
            throw HostError("the nodes' wiring forms a cycle");
    }
    return order;
}

void Graph::pull(Node& target) const {
    // Links are applied in the order they were made, so if two feed the same parameter, the later
    // one is set last.
    for (const Link& link : links_) {
        if (link.target != target.name())
            continue;
        const Node* source = find(link.source);
        if (!source)
            continue;
        switch (link.kind) {
            case LinkKind::SopParameter:
                target.setSop(link.parameter, source->sopOutput(), source->name());
                break;
            case LinkKind::ChopParameter:
                target.setChop(link.parameter, source->chopOutput(), source->name());
                break;
            case LinkKind::Input:
                if (source->family() == OperatorFamily::Chop) {
                    target.setInput(link.input, source->chopOutput(), source->name());
                } else {
                    target.setInput(link.input, source->sopOutput(), source->name());
                }
                break;
        }
    }
}

void Graph::cookFrame(double fps) {
    // The whole order is worked out before the first cook, so a cycle throws with no node cooked.
    // Pulling inside the loop, not ahead of it, hands each node what its sources produced in this
    // same frame.
    for (Node* node : cookOrder()) {
        pull(*node);
        node->cook(fps);
    }
}

}  // namespace qv::host
