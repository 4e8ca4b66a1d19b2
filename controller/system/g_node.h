// The polymorphic base of every object that lives in a GNodeList or in a block of one object.
#pragma once

#include <concepts>
#include <cstdint>

#include "controller/system/defines/a_mem.h"

namespace hsdsp {

class GNode;

template <class T>
requires std::derived_from<T, GNode>
class GNodeList;

class GNode {
  public:
    GNode() = default;
    GNode(const GNode&) = delete;
    GNode& operator=(const GNode&) = delete;
    // Members go in reverse order: the previous link is released before the next link.
    virtual ~GNode() = default;

    bool IsLinked() const { return next_ || previous_; }

  private:
    template <class T>
    requires std::derived_from<T, GNode>
    friend class GNodeList;

    AMem<GNode> next_;
    AMem<GNode> previous_;
    // 1 only in a list's head node.
    std::int32_t headMark_ = 0;
};

}  // namespace hsdsp
