/*
 * Tests the counted memory blocks: zero filling, sharing between copies, release by the last
 * holder, refused sizes and conversion between base and derived types. Destruction is made visible
 * by elements that report their end, either to a list behind a global pointer or to a flag. The
 * checks therefore depend on the order in which holders are reset or leave their scope.
 */
#include "controller/system/defines/a_mem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace hsdsp {
namespace {

// Records the order in which elements are destroyed.
std::vector<int>* gDestroyed = nullptr;

struct Recorded {
    int id = 0;
    ~Recorded() {
        // With the pointer null, elements are destroyed without a record.
        if (gDestroyed != nullptr) {
            gDestroyed->push_back(id);
        }
    }
};

TEST(AMem, NewBlocksAreZeroFilled) {
    AMemB bytes;
    char* data = bytes.Alloc(4096);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bytes.GetCount(), 4096);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(data[i], 0) << "byte " << i;
    }
}

TEST(AMem, CopiesShareTheBlockAndTheLastReleaseDestroysElementsLastFirst) {
    std::vector<int> destroyed;
    gDestroyed = &destroyed;
    {
        AMem<Recorded> a;
        Recorded* elements = a.Alloc(3);
        ASSERT_NE(elements, nullptr);
        for (int i = 0; i < 3; ++i) {
            elements[i].id = i + 1;
        }
        AMem<Recorded> b = a;
        EXPECT_EQ(b.GetData(), elements);
        EXPECT_EQ(b.GetCount(), 3);
        a.Reset();
        EXPECT_EQ(a.GetData(), nullptr);
        EXPECT_EQ(a.GetCount(), 0);
        EXPECT_TRUE(destroyed.empty());

        AMem<Recorded> c;
        // Take moves the share: the source ends up empty and the elements stay where they are.
        c.Take(b);
        EXPECT_EQ(b.GetData(), nullptr);
        EXPECT_EQ(c.GetData(), elements);
        // Taking from or assigning to itself must not release the block, although this is now its
        // last holder.
        c.Take(c);
        EXPECT_EQ(c.GetData(), elements);
        c = c;
        EXPECT_EQ(c.GetCount(), 3);
        EXPECT_TRUE(destroyed.empty());
    }
    // The list is local to this test, so the global must not point to it any longer.
    gDestroyed = nullptr;
    // The ids were given as 1, 2, 3 from the front, so 3, 2, 1 shows destruction from the back.
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
}

TEST(AMem, AllocReleasesTheOldBlockAndRefusesImpossibleSizes) {
    // With 8-byte elements, kInt32Max / 8 + 1 is 268435456 elements or 2^31 bytes, one byte more
    // than a signed 32-bit size can hold.
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int64_t count;
    };
    // Counts no block can hold: none, negative, beyond 32 bits of elements or of bytes.
    for (const auto [count] : {Case{0}, Case{-1}, Case{kInt32Max / 8 + 1}, Case{kInt32Max + 1},
                               Case{std::numeric_limits<std::int64_t>::max()}}) {
        AMem<std::int64_t> block;
        ASSERT_NE(block.Alloc(2), nullptr);
        AMem<std::int64_t> other = block;
        EXPECT_EQ(block.Alloc(count), nullptr) << count;
        EXPECT_EQ(block.GetData(), nullptr) << count;
        EXPECT_EQ(block.GetCount(), 0) << count;
        // The refused request gives up one share; the other holder keeps its two elements.
        EXPECT_EQ(other.GetCount(), 2) << count;
    }
}

TEST(AMem, ObjectBlocksRunTheDerivedDestructorThroughABaseReference) {
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {
        explicit Derived(bool* flag) : destroyed(flag) {}
        ~Derived() override { *destroyed = true; }
        bool* destroyed;
    };
    // Declared before the blocks, so it outlives the object that writes to it.
    bool destroyed = false;
    AMem<Derived> derived;
    Derived* object = derived.AllocObject(&destroyed);
    ASSERT_NE(object, nullptr);
    AMem<Base> base = derived;
    EXPECT_EQ(base.GetData(), object);
    EXPECT_EQ(base.GetCount(), 1);
    // The cast result is a temporary whose share ends with this statement, so it does not delay
    // the destruction checked below.
    EXPECT_EQ(base.StaticCast<Derived>().GetData(), object);
    derived.Reset();
    EXPECT_FALSE(destroyed);
    base.Reset();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace hsdsp
