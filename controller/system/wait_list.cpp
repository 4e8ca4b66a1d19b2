/*
 * Links nodes in a ring closed by the list's own end_ node, so adding and removing need no case
 * for an empty list.
 */
#include "controller/system/wait_list.h"

namespace hsdsp {

void WaitNode::Remove() {
    if (!IsLinked())
        return;
    prev_->next_ = next_;
    next_->prev_ = prev_;
    // A null next_ is what marks a node as unlinked.
    next_ = nullptr;
    prev_ = nullptr;
}

void WaitList::Init() {
    end_.next_ = &end_;
    end_.prev_ = &end_;
}

bool WaitList::AddTail(WaitNode& node) {
    if (node.IsLinked() || &node == &end_)
        return false;
    node.prev_ = end_.prev_;
    node.next_ = &end_;
    end_.prev_->next_ = &node;
    end_.prev_ = &node;
    return true;
}

}  // namespace hsdsp
