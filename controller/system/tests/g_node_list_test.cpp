/*
 * Exercises a ring of reference-counted nodes: the order they come out in, when they are freed and
 * which calls are refused. The node type counts its live objects in a global, which the fixture
 * sets to zero before a test and expects at zero afterwards, so a cycle of references left in a
 * ring makes the test fail. Walks use Begin, IsValid and Next, and the cursor is itself a
 * reference that keeps its node alive.
 */
#include "controller/system/g_node_list.h"

#include <gtest/gtest.h>

#include <string>

#include "controller/system/defines/a_mem.h"
#include "controller/system/g_node.h"

namespace hsdsp {
namespace {

int gLiveNodes = 0;

class Named : public GNode {
  public:
    // Counts objects, not references, so the global tells whether a node has really been freed.
    explicit Named(std::string name) : name_(std::move(name)) { ++gLiveNodes; }
    ~Named() override { --gLiveNodes; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

AMem<Named> MakeNode(const char* name) {
    AMem<Named> node;
    EXPECT_NE(node.AllocObject(name), nullptr);
    return node;
}

std::string Order(const GNodeList<Named>& list) {
    std::string order;
    for (AMem<Named> at = list.Begin(); list.IsValid(at); list.Next(at)) {
        order += list.Get(at)->name();
    }
    return order;
}

class GNodeListTest : public ::testing::Test {
  protected:
    void SetUp() override { gLiveNodes = 0; }
    // Runs after the test body's own lists and handles are destroyed, so a node still counted here
    // has leaked.
    void TearDown() override { EXPECT_EQ(gLiveNodes, 0); }
};

TEST_F(GNodeListTest, AddHeadPutsNodesInFrontAndRemoveTailTakesTheOldest) {
    GNodeList<Named> list;
    EXPECT_FALSE(list.IsValid(list.Begin()));
    EXPECT_FALSE(list.RemoveTail());
    for (const char* name : {"A", "B", "C"}) {
        // The temporary handle ends with this statement; from then on the list's references alone
        // keep the node alive.
        ASSERT_TRUE(list.AddHead(MakeNode(name)));
    }
    EXPECT_EQ(Order(list), "CBA");
    EXPECT_EQ(list.GetCount(), 3);
    const AMem<Named> tail = list.RemoveTail();
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->name(), "A");
    // The node leaves the ring with its links cleared, and the returned handle keeps it alive.
    EXPECT_FALSE(tail->IsLinked());
    EXPECT_EQ(Order(list), "CB");
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(GNodeListTest, RemoveUnlinksTheNodeWhichLivesWhileReferenced) {
    GNodeList<Named> list;
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_TRUE(list.AddHead(MakeNode(name)));
    }
    AMem<Named> at = list.Begin();
    // The list reads C, B, A, so one step from the head reaches B.
    list.Next(at);
    ASSERT_TRUE(list.Remove(at));
    EXPECT_EQ(Order(list), "CA");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(at->name(), "B");
    EXPECT_FALSE(at->IsLinked());
    EXPECT_EQ(gLiveNodes, 3);
    // The cursor holds the last reference to B, so the count falls from 3 to 2 here and not at the
    // removal.
    at.Reset();
    EXPECT_EQ(gLiveNodes, 2);
}

TEST_F(GNodeListTest, RemoveAllFreesTheRingAndTheListWorksAgain) {
    AMem<Named> kept = MakeNode("K");
    {
        GNodeList<Named> list;
        ASSERT_TRUE(list.AddHead(MakeNode("A")));
        ASSERT_TRUE(list.AddHead(kept));
        ASSERT_TRUE(list.AddHead(MakeNode("B")));
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.IsValid(list.Begin()));
        EXPECT_FALSE(list.RemoveTail());
        // A and B are freed with the ring, while K lives on through the outer handle.
        EXPECT_EQ(gLiveNodes, 1);
        EXPECT_FALSE(kept->IsLinked());

        ASSERT_TRUE(list.AddHead(MakeNode("C")));
        // This also shows that RemoveAll cleared K's links, since a node that is still linked
        // would be refused.
        ASSERT_TRUE(list.AddHead(kept));
        EXPECT_EQ(Order(list), "KC");
    }
    // The destructor broke the ring again.
    EXPECT_EQ(gLiveNodes, 1);
    EXPECT_FALSE(kept->IsLinked());
}

TEST_F(GNodeListTest, RefusesNodesThatAreNotItsToAddOrRemove) {
    GNodeList<Named> list;
    GNodeList<Named> other;
    const AMem<Named> a = MakeNode("A");
    const AMem<Named> b = MakeNode("B");
    const AMem<Named> stranger = MakeNode("S");
    const AMem<Named> loose = MakeNode("L");
    ASSERT_TRUE(list.AddHead(a));
    ASSERT_TRUE(list.AddHead(b));
    ASSERT_TRUE(other.AddHead(stranger));
    EXPECT_FALSE(list.Remove(loose));  // never linked
    EXPECT_FALSE(list.AddHead(AMem<Named>()));
    EXPECT_FALSE(list.AddHead(a));         // already in this ring
    EXPECT_FALSE(list.AddHead(stranger));  // in another ring
    EXPECT_FALSE(list.Remove(stranger));   // in another ring
    EXPECT_FALSE(list.Remove(AMem<Named>()));
    ASSERT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));  // removed already
    // After the refused calls and the one real removal, order and count must agree in both lists;
    // a refusal that had touched the links or the count would show here.
    EXPECT_EQ(Order(list), "B");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Order(other), "S");
    EXPECT_EQ(other.GetCount(), 1);

    GNodeList<Named> empty;
    // b is linked, but in another list, so the empty list must refuse it and leave that ring
    // whole.
    EXPECT_FALSE(empty.Remove(b));
    EXPECT_EQ(Order(list), "B");
}

}  // namespace
}  // namespace hsdsp
