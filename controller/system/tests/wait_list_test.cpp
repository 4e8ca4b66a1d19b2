/*
 * Adds, refuses and removes nodes on one WaitList, and after the changes walks it from First to
 * End to compare the values in order.
 */
#include "controller/system/wait_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace hsdsp {
namespace {

struct Item : WaitNode {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const WaitList& list) {
    std::vector<int> values;
    // End is the list's own node and no Item, so the walk must stop before the cast.
    for (WaitNode* node = list.First(); node != list.End(); node = node->Next())
        values.push_back(static_cast<Item*>(node)->value);
    return values;
}

TEST(WaitList, KeepsOrderOfAdditionAndRefusesNodesAlreadyLinked) {
    WaitList list;
    EXPECT_TRUE(list.IsEmpty());
    Item a(1), b(2), c(3);
    EXPECT_TRUE(list.AddTail(a));
    EXPECT_TRUE(list.AddTail(b));
    EXPECT_TRUE(list.AddTail(c));
    EXPECT_FALSE(list.AddTail(b));
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    b.Remove();
    // The first Remove cleared the links, so this one changes nothing.
    b.Remove();
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    a.Remove();
    c.Remove();
    EXPECT_TRUE(list.IsEmpty());
    // A removed node counts as unlinked and can be added again.
    EXPECT_TRUE(list.AddTail(b));
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    b.Remove();
}

}  // namespace
}  // namespace hsdsp
