// A ring of counted nodes around a head node. The ring holds references in both directions, so
// RemoveAll (run by the destructor) breaks it for the nodes to be freed.
#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include "controller/system/defines/a_mem.h"
#include "controller/system/g_node.h"

namespace hsdsp {

template <class T>
requires std::derived_from<T, GNode>
class GNodeList {
  public:
    // A counted reference to a node; null at the end.
    using Position = AMem<T>;

    GNodeList() { MakeHead(); }
    GNodeList(const GNodeList&) = delete;
    GNodeList& operator=(const GNodeList&) = delete;
    ~GNodeList() { RemoveAll(); }

    // Unlinks every node and drops the head; nodes referenced elsewhere survive unlinked.
    void RemoveAll() {
        AMem<GNode> node = head_;
        while (node) {
            node->previous_.Reset();
            AMem<GNode> next;
            next.Take(node->next_);
            node = std::move(next);
        }
        head_.Reset();
        count_ = 0;
    }

    Position Begin() const {
        if (!head_ || count_ == 0) {
            return {};
        }
        return head_->next_.template StaticCast<T>();
    }
    bool IsValid(const Position& position) const { return static_cast<bool>(position); }
    T* Get(const Position& position) const { return position.GetData(); }
    void Next(Position& position) const {
        if (!position) {
            return;
        }
        const AMem<GNode>& next = position->next_;
        if (!next || next->headMark_ != 0) {
            position.Reset();
        } else {
            position = next.template StaticCast<T>();
        }
    }
    std::int32_t GetCount() const { return count_; }

    // Links the node in front of the first one; false for a null node, a node already in a
    // ring, or when the head cannot be made.
    bool AddHead(const AMem<T>& node) {
        if (!node || node->IsLinked() || node->headMark_ != 0) {
            return false;
        }
        if (!head_ && !MakeHead()) {
            return false;
        }
        const AMem<GNode> added = node;
        AMem<GNode> first = head_->next_;
        head_->next_ = added;
        first->previous_ = added;
        added->next_ = std::move(first);
        added->previous_ = head_;
        ++count_;
        return true;
    }

    // Unlinks the last node and yields it; null when the list is empty.
    Position RemoveTail() {
        if (!head_ || count_ <= 0 || head_->previous_ == head_) {
            return {};
        }
        AMem<GNode> last = head_->previous_;
        head_->previous_ = last->previous_;
        last->previous_->next_ = head_;
        last->next_.Reset();
        last->previous_.Reset();
        --count_;
        return last.template StaticCast<T>();
    }

    // Unlinks the node at the position, which keeps referring to it. False for an empty list,
    // a null position, and a node that is not in this ring (unlinked, in another list, or a
    // head).
    bool Remove(const Position& position) {
        if (!head_ || count_ <= 0 || !position || !InThisRing(*position.GetData())) {
            return false;
        }
        GNode& node = *position.GetData();
        node.next_->previous_ = node.previous_;
        node.previous_->next_ = node.next_;
        node.next_.Reset();
        node.previous_.Reset();
        --count_;
        return true;
    }

  private:
    bool MakeHead() {
        GNode* head = head_.AllocObject();
        if (head == nullptr) {
            return false;
        }
        head->headMark_ = 1;
        head->next_ = head_;
        head->previous_ = head_;
        return true;
    }

    // Follows the ring from the node to its head, at most once around a ring of this size.
    bool InThisRing(const GNode& node) const {
        if (node.headMark_ != 0 || !node.previous_) {
            return false;
        }
        const GNode* at = &node;
        for (std::int32_t steps = 0; steps <= count_; ++steps) {
            at = at->next_.GetData();
            if (at == nullptr) {
                return false;
            }
            if (at->headMark_ != 0) {
                return at == head_.GetData();
            }
        }
        return false;
    }

    AMem<GNode> head_;
    std::int32_t count_ = 0;
};

}  // namespace hsdsp
