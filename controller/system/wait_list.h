// The intrusive doubly linked list of the task registry and of the join waiters. Nodes are
// embedded in what they list, so linking never allocates.
#pragma once

namespace hsdsp {

class WaitNode {
  public:
    WaitNode() = default;
    WaitNode(const WaitNode&) = delete;
    WaitNode& operator=(const WaitNode&) = delete;

    bool IsLinked() const { return next_ != nullptr; }
    WaitNode* Next() const { return next_; }
    // Unlinks the node; nothing for a node that is not linked.
    void Remove();

  private:
    friend class WaitList;

    WaitNode* next_ = nullptr;
    WaitNode* prev_ = nullptr;
};

class WaitList {
  public:
    WaitList() { Init(); }
    WaitList(const WaitList&) = delete;
    WaitList& operator=(const WaitList&) = delete;

    // Makes the list empty (without touching nodes that were linked).
    void Init();
    // Links the node at the end; false for a node that is already linked somewhere.
    bool AddTail(WaitNode& node);

    bool IsEmpty() const { return end_.next_ == &end_; }
    // Walk: for (WaitNode* n = list.First(); n != list.End(); n = n->Next()).
    WaitNode* First() const { return end_.next_; }
    const WaitNode* End() const { return &end_; }

  private:
    WaitNode end_;
};

}  // namespace hsdsp
