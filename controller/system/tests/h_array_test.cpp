/*
 * Checks a growable array: how its capacity follows its size, which calls fail and leave it
 * unchanged, and what iterators, views and copies share with it. Elements lie in a block that
 * iterators and views keep alive. Once a change moves the array to another block, an older
 * iterator can still read what it saw but is refused for editing. Tests compare the address of
 * element 0 to tell whether the block was kept. Random edits and sorts are then checked against
 * the standard library, with fixed seeds so that a failure repeats.
 */
#include "controller/system/h_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "controller/system/a_string.h"
#include "controller/system/h_array_iter.h"
#include "controller/system/h_array_view.h"

namespace hsdsp {
namespace {

std::vector<std::string> Texts(const HArray<AString>& array) {
    std::vector<std::string> texts;
    for (const AString& text : array.Elements()) {
        texts.emplace_back(text.GetText());
    }
    return texts;
}

// With the default grow step of 0, the block fits the elements exactly, so a later change of size
// moves the array to a new block. Tests that need spare room pass a larger step.
HArray<AString> Names(std::initializer_list<const char*> names, std::int32_t growStep = 0) {
    HArray<AString> array(0, growStep);
    for (const char* name : names) {
        EXPECT_TRUE(array.Append(AString(name)));
    }
    return array;
}

// For a grow step g above 0, a new block for n elements holds the larger of g and n + (g + 1) / 2.
// The current block is kept when n fits and leaves at most g places spare.
TEST(HArray, SetSizeKeepsTheBlockOnlyWithinTheGrowStep) {
    struct Step {
        std::int64_t count;
        std::int32_t capacity;
        bool sameBlock;
    };
    struct Case {
        std::int32_t growStep;
        std::vector<Step> steps;
    };
    // With step 10, 12 elements take 12 + 5 = 17 places. Going down to 5 would leave 12 spare, so
    // a block of 10 replaces it, and 8 then fits that one. With step 3, 3 elements in a block of 6
    // leave exactly 3 spare and stay; 2 would leave 4 and move. A negative step acts like 0, and a
    // count of zero or less gives up the block.
    const Case cases[] = {
        {10, {{1, 10, false}, {12, 17, false}, {5, 10, false}, {8, 10, true}, {0, 0, false}}},
        {0, {{1, 1, false}, {2, 2, false}, {2, 2, true}, {1, 1, false}, {-3, 0, false}}},
        {-4, {{3, 3, false}, {2, 2, false}}},
        {3, {{1, 3, false}, {3, 3, true}, {4, 6, false}, {3, 6, true}, {2, 4, false}}},
    };
    for (const Case& c : cases) {
        HArray<int> array(0, c.growStep);
        for (const Step& step : c.steps) {
            int* before = array.GetAt(0);
            ASSERT_TRUE(array.SetSize(step.count));
            const std::int32_t expectedCount = std::max<std::int32_t>(step.count, 0);
            EXPECT_EQ(array.GetCount(), expectedCount) << c.growStep << " " << step.count;
            EXPECT_EQ(array.GetCapacity(), step.capacity) << c.growStep << " " << step.count;
            // A replaced block is not compared by address, because the allocator may hand out a
            // freed address again.
            if (step.sameBlock) {
                EXPECT_EQ(array.GetAt(0), before) << c.growStep << " " << step.count;
            }
        }
    }
}

TEST(HArray, GrowStepZeroAppendsIntoExactBlocksSharingTheTexts) {
    const AString a("a"), b("b"), c("c");
    HArray<AString> array(0, 0);
    const AString* blocks[3] = {};
    for (int i = 0; const AString* text : {&a, &b, &c}) {
        ASSERT_TRUE(array.Append(*text));
        EXPECT_EQ(array.GetCapacity(), i + 1);
        blocks[i++] = array.GetAt(0);
    }
    // Neighbouring blocks must differ, since the elements are copied from the old one while both
    // exist. The first and third are not compared: the first may be freed by then and its address
    // used again.
    EXPECT_NE(blocks[0], blocks[1]);
    EXPECT_NE(blocks[1], blocks[2]);
    // This compares pointers and not characters, so equality shows that the appended element
    // shares the text's storage.
    EXPECT_EQ(array.GetAt(0)->GetText(), a.GetText());
    EXPECT_EQ(array.GetAt(1)->GetText(), b.GetText());
    EXPECT_EQ(array.GetAt(2)->GetText(), c.GetText());
}

TEST(HArray, ImpossibleSizesFailAndLeaveTheArrayAsItWas) {
    constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    HArray<AString> array = Names({"x", "y"}, 10);
    const AString* block = array.GetAt(0);
    // The capacity n + (g + 1) / 2 and the count count + n both pass 2^31 - 1 here.
    EXPECT_FALSE(array.SetSize(kInt32Max));
    // The count is a 64-bit value, so a size past the 32-bit range can be refused instead of
    // wrapping to a small one.
    EXPECT_FALSE(array.SetSize(std::int64_t{kInt32Max} + 1));
    EXPECT_FALSE(array.SetSize(std::numeric_limits<std::int64_t>::max()));
    // 2 + 2147483646 is 2147483648, one more than a 32-bit count can hold.
    EXPECT_FALSE(array.Insert(array.Begin(), kInt32Max - 1, nullptr));
    EXPECT_FALSE(array.Insert(array.Begin(), kInt32Max, nullptr));
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetCapacity(), 10);
    EXPECT_EQ(array.GetAt(0), block);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"x", "y"}));
}

TEST(HArray, InsertPlacesCopiesAndRefusesForeignOrStaleIterators) {
    HArray<AString> array = Names({"a", "b", "c"}, 8);
    HArrayIter<AString> at = array.Begin();
    at.Next();
    const AString x("x");
    ASSERT_TRUE(array.Insert(at, 2, &x));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a", "x", "x", "b", "c"}));
    // Inserting zero copies counts as success.
    EXPECT_TRUE(array.Insert(array.Begin(), 0, &x));

    const HArray<AString> other = Names({"q"});
    HArrayIter<AString> advanced = array.Begin();
    for (int i = 0; i < 4; ++i) {
        advanced.Next();
    }
    ASSERT_EQ(advanced.GetIndex(), 4);
    HArray<AString> shrunk = Names({"a", "b", "c", "d", "e"}, 8);
    HArrayIter<AString> beyond = shrunk.Begin();
    for (int i = 0; i < 4; ++i) {
        beyond.Next();
    }
    ASSERT_TRUE(shrunk.SetSize(2));  // same block, count below the iterator's index
    // The iterator's block is still the array's own, so the refusal rests on the index alone: 4
    // lies beyond the count of 2.
    EXPECT_FALSE(shrunk.Insert(beyond, 1, &x));
    EXPECT_EQ(Texts(shrunk), (std::vector<std::string>{"a", "b"}));

    const HArrayIter<AString> stale = array.Begin();
    // 40 elements take a block of 40 + 4 = 44. Going back to 5 would leave 39 places spare, more
    // than the step of 8, so the block changes a second time.
    ASSERT_TRUE(array.SetSize(40));  // a new block
    ASSERT_TRUE(array.SetSize(5));   // and another
    const std::vector<std::string> before = Texts(array);
    // The refusals cover another array's block, a negative number of copies, a block this array
    // has left, and an iterator with no block.
    EXPECT_FALSE(array.Insert(other.Begin(), 1, &x));
    EXPECT_FALSE(array.Insert(array.Begin(), -1, &x));
    EXPECT_FALSE(array.Insert(stale, 1, &x));
    EXPECT_FALSE(array.Insert(HArrayIter<AString>(), 1, &x));
    EXPECT_EQ(Texts(array), before);

    // An empty array takes an insertion at its end iterator.
    HArray<AString> empty;
    EXPECT_TRUE(empty.Insert(empty.Begin(), 1, &x));
    EXPECT_EQ(Texts(empty), (std::vector<std::string>{"x"}));
}

TEST(HArray, AnElementOfTheSameArrayIsCopiedBeforeTheArrayChanges) {
    // Grow step 0: every append moves to a new block and frees the one the value lies in.
    HArray<AString> growing = Names({"only"});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(growing.Append(*growing.GetAt(0)));
    }
    EXPECT_EQ(Texts(growing), (std::vector<std::string>{"only", "only", "only", "only"}));

    // Room in the block: the elements move up under the value.
    HArray<AString> inPlace = Names({"a", "b", "c"}, 8);
    // Making room at the front moves b from index 1 to 2 and puts a in its place. Reading the
    // value after the move would insert a second a instead of b.
    ASSERT_TRUE(inPlace.Insert(inPlace.Begin(), 1, inPlace.GetAt(1)));
    EXPECT_EQ(Texts(inPlace), (std::vector<std::string>{"b", "a", "b", "c"}));
}

TEST(HArray, IteratorsAndViewsKeepTheElementsTheySaw) {
    HArray<AString> array = Names({"a", "b"});
    HArrayIter<AString> it = array.Begin();
    const HArrayView<AString> view(array);
    // The array lets go of its block, while the iterator and the view still hold it.
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    ASSERT_NE(it.Get(), nullptr);
    EXPECT_STREQ(it.Get()->GetText(), "a");
    EXPECT_EQ(it.GetEnd(), 2);
    it.Next();
    EXPECT_STREQ(it.Get()->GetText(), "b");
    EXPECT_EQ(it.GetIndex(), 1);
    it.Next();
    // Stepping past the last element resets the iterator to its empty state, with index and end
    // both 0, and a further step changes nothing. It therefore cannot serve as an end position in
    // an array that has elements.
    EXPECT_EQ(it.Get(), nullptr);
    EXPECT_EQ(it.GetIndex(), 0);
    EXPECT_EQ(it.GetEnd(), 0);
    it.Next();
    EXPECT_EQ(it.Get(), nullptr);
    EXPECT_EQ(HArrayIter<AString>().Get(), nullptr);
    EXPECT_EQ(array.Begin().Get(), nullptr);

    ASSERT_EQ(view.GetCount(), 2);
    EXPECT_STREQ(view.GetAt(1)->GetText(), "b");
    // 2 is the first index past the view's end, and the extreme values would expose a range check
    // that wraps around.
    for (const std::int32_t index : {-1, 2, 3, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_EQ(view.GetAt(index), nullptr) << index;
        EXPECT_EQ(array.GetAt(index), nullptr) << index;
    }
}

TEST(HArray, CopiesOwnTheirStorage) {
    HArray<AString> original = Names({"a", "b"}, 4);
    HArray<AString> copy(original);
    HArray<AString> assigned;
    assigned = original;
    EXPECT_NE(copy.GetAt(0), original.GetAt(0));
    EXPECT_NE(assigned.GetAt(0), original.GetAt(0));
    EXPECT_EQ(copy.GetAt(0)->GetText(), original.GetAt(0)->GetText());  // texts are shared
    // The text is shared with both copies, so Set has to give this element storage of its own; the
    // copies still read a below.
    original.GetAt(0)->Set("changed");
    ASSERT_TRUE(original.SetSize(1));
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Texts(assigned), (std::vector<std::string>{"a", "b"}));
    // Assigning an array to itself must not release the block before its elements have been
    // copied.
    assigned = assigned;
    EXPECT_EQ(Texts(assigned), (std::vector<std::string>{"a", "b"}));
}

TEST(HArray, RemoveAtAnIteratorAndTakeLast) {
    HArray<AString> array = Names({"a", "b", "c", "d"}, 0);
    HArrayIter<AString> at = array.Begin();
    at.Next();
    // With grow step 0, three elements need a smaller block, so the removal itself makes this
    // iterator stale.
    ASSERT_TRUE(array.Remove(at));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_FALSE(array.Remove(at));  // its block has been replaced
    EXPECT_FALSE(array.Remove(HArrayIter<AString>()));

    // The result is an optional, which keeps an empty array apart from a last element that is an
    // empty text.
    std::optional<AString> last = array.TakeLast();
    ASSERT_TRUE(last.has_value());
    EXPECT_STREQ(last->GetText(), "d");
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a", "c"}));
    array.RemoveAll();
    EXPECT_FALSE(array.TakeLast().has_value());
}

// The operations that change an array, run against std::vector from a fixed seed; values are
// often taken from the array itself.
TEST(HArray, RandomEditsMatchAVector) {
    std::mt19937 random(20240613);
    // n must be above 0, since it is the divisor; callers pass a constant, size + 1, or size after
    // checking that it is not 0.
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (const std::int32_t growStep : {0, 1, 3, 16, -2}) {
        HArray<int> array(0, growStep);
        std::vector<int> model;
        for (int round = 0; round < 4000; ++round) {
            const int size = static_cast<int>(model.size());
            switch (below(6)) {
                case 0:
                // Two of the six draws add elements, against one each for removing and taking the
                // last, so the array tends to grow between resizes.
                case 1: {
                    const int index = below(size + 1);
                    const int n = below(4);
                    const bool own = size > 0 && below(2) == 0;
                    const int value = own ? model[below(size)] : below(1000);
                    // The search finds the first element equal to the value, which may not be the
                    // one drawn, but the pointer leads into the array's own block either way.
                    const int* source =
                        own ? array.GetAt(static_cast<std::int32_t>(
                                  std::find(model.begin(), model.end(), value) - model.begin()))
                            : &value;
                    HArrayIter<int> at = array.Begin();
                    for (int i = 0; i < index; ++i) {
                        at.Next();
                    }
                    // Stepping past the last element has reset the iterator, so it no longer marks
                    // the end. This case appends one copy and leaves n unused.
                    if (index == size) {
                        ASSERT_TRUE(array.Append(*source));
                        model.push_back(value);
                    } else {
                        ASSERT_TRUE(array.Insert(at, n, source));
                        model.insert(model.begin() + index, n, value);
                    }
                    break;
                }
                case 2:
                    if (size > 0) {
                        HArrayIter<int> at = array.Begin();
                        const int index = below(size);
                        for (int i = 0; i < index; ++i) {
                            at.Next();
                        }
                        ASSERT_TRUE(array.Remove(at));
                        model.erase(model.begin() + index);
                    }
                    break;
                case 3:
                    if (size > 0) {
                        ASSERT_EQ(array.TakeLast(), model.back());
                        model.pop_back();
                    }
                    break;
                case 4:
                    if (below(8) == 0) {
                        array.Sort(std::less<int>());
                        std::sort(model.begin(), model.end());
                    }
                    break;
                default:
                    if (below(20) == 0) {
                        // n lies between 0 and the current size, so this step shrinks the array or
                        // leaves it as it is; the value of added elements does not come into play.
                        const int n = below(size + 1);
                        ASSERT_TRUE(array.SetSize(n));
                        model.resize(static_cast<std::size_t>(n));
                    }
                    break;
            }
            // Comparing after each round makes a failure point at the edit that caused it.
            ASSERT_EQ(std::vector<int>(array.Elements().begin(), array.Elements().end()), model)
                << "grow step " << growStep << " round " << round;
        }
    }
}

TEST(HArray, SortOrdersAndStaysInsideTheArrayWhateverTheComparison) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Sizes from 0 to 39 take in the empty array, and values from 0 to 9 make repeats common.
        const int n = static_cast<int>(random() % 40);
        std::vector<int> values(static_cast<std::size_t>(n));
        for (int& value : values) {
            value = static_cast<int>(random() % 10);
        }
        HArray<int> array(0, 0);
        for (const int value : values) {
            ASSERT_TRUE(array.Append(value));
        }
        array.Sort(std::less<int>());
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(std::vector<int>(array.Elements().begin(), array.Elements().end()), sorted);

        // Not strict orders: a scan must not run past either end.
        std::uint32_t coin = static_cast<std::uint32_t>(round);
        // The first comparison says true for equal elements, the second says true for everything,
        // and the third answers from a number sequence started by the round. A scan that counts on
        // a false answer to stop would leave the block.
        for (const auto& less : std::vector<std::function<bool(int, int)>>{
                 std::less_equal<int>(), [](int, int) { return true; },
                 [&coin](int, int) { return ((coin = coin * 1103515245u + 12345u) >> 16) & 1; }}) {
            array.Sort(less);
            std::vector<int> kept(array.Elements().begin(), array.Elements().end());
            // No order can be expected from such comparisons. Sorting the outcome here checks what
            // must still hold: the same values are present, with none lost or doubled.
            std::sort(kept.begin(), kept.end());
            ASSERT_EQ(kept, sorted);
        }
    }
}

}  // namespace
}  // namespace hsdsp
