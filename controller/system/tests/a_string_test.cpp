/*
 * Tests the shared text class through its observable text, length and block address. Equal
 * addresses from GetText show that two texts share a block, and differing ones that a new block
 * was made. The cases cover null and empty sources, searching and cutting with positions out of
 * range, joining, raw buffers of refused sizes, and copies made and dropped on several threads.
 */
#include "controller/system/a_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace hsdsp {
namespace {

TEST(AString, EmptyTextsReadAsEmptyAndEqualOnlyNull) {
    // A null source and an empty one must be indistinguishable afterwards, including a readable,
    // terminated text.
    for (const char* source : {static_cast<const char*>(nullptr), ""}) {
        const AString text(source);
        EXPECT_EQ(text.GetLength(), 0);
        ASSERT_NE(text.GetText(), nullptr);
        EXPECT_STREQ(text.GetText(), "");
        EXPECT_TRUE(text == nullptr);
        EXPECT_FALSE(text != nullptr);
        EXPECT_TRUE(text == "");
    }
    const AString abc("abc");
    EXPECT_EQ(abc.GetLength(), 3);
    EXPECT_FALSE(abc == nullptr);
    EXPECT_TRUE(abc != nullptr);
    EXPECT_TRUE(abc == "abc");
    // One text is a prefix of the other here, so a comparison that stops at the shorter end would
    // call them equal.
    EXPECT_TRUE(abc != "abcd");
    EXPECT_TRUE(abc != "ab");
    EXPECT_TRUE(abc == AString("abc"));
    EXPECT_FALSE(abc == AString("abd"));
}

TEST(AString, CopiesShareOneBlockThatIsNeverWrittenAgain) {
    AString a("abc");
    const char* block = a.GetText();
    AString b = a;
    AString c;
    c = b;
    EXPECT_EQ(b.GetText(), block);
    EXPECT_EQ(c.GetText(), block);

    // Set and += give this text a new block; the two copies keep the old one with its characters
    // unchanged.
    a.Set("xyz");
    a += AString("!");
    EXPECT_STREQ(a.GetText(), "xyz!");
    EXPECT_EQ(b.GetText(), block);
    EXPECT_STREQ(b.GetText(), "abc");

    // A text set from the characters of its own, unshared block.
    AString own("abc");
    // The source lies in the block that Set replaces, and no other text holds it, so the
    // characters must be copied before the block is released.
    own.Set(own.GetText() + 1);
    EXPECT_STREQ(own.GetText(), "bc");
}

TEST(AString, Find) {
    struct Case {
        const char* text;
        const char* pattern;
        std::int32_t start;
        std::int32_t expected;
    };
    // A negative start counts as 0, and results are positions from the beginning of the text: "bc"
    // in "abcabc" from 2 gives 4, not 2. An empty or null pattern is never found.
    const Case cases[] = {
        {"abc", "", 0, -1},  {"abc", nullptr, 0, -1}, {"abc", "b", 5, -1},
        {"abc", "c", -3, 2}, {"abc", "b", 1, 1},      {"abc", "b", 2, -1},
        {"abc", "c", 3, -1}, {"abcabc", "bc", 2, 4},  {"abc", "abcd", 0, -1},
        {"", "a", 0, -1},    {"aaa", "aa", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AString(c.text).Find(c.pattern, c.start), c.expected)
            << c.text << " " << (c.pattern ? c.pattern : "(null)") << " " << c.start;
    }
}

TEST(AString, Mid) {
    struct Case {
        std::int32_t start;
        std::int32_t end;
        const char* expected;
    };
    // The end is exclusive and both positions are brought into the text: -5..1 reads as 0..1 and
    // gives "a", 1..100 reads as 1..3 and gives "bc". A start at or after the end gives an empty
    // text.
    const Case cases[] = {{0, 100, "abc"}, {1, 2, "b"},    {2, 2, ""},   {3, 9, ""},
                          {-5, 1, "a"},    {1, 100, "bc"}, {2, 1, ""},   {-1, 3, "abc"},
                          {0, 2, "ab"},    {0, 0, ""},     {-9, -2, ""}, {4, 9, ""}};
    const AString abc("abc");
    for (const Case& c : cases) {
        const AString part = abc.Mid(c.start, c.end);
        EXPECT_STREQ(part.GetText(), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(part.GetLength(), static_cast<std::int32_t>(std::string(c.expected).size()));
    }
    // The whole text, also when the end is exactly its length, shares the block.
    EXPECT_EQ(abc.Mid(0, 100).GetText(), abc.GetText());
    EXPECT_EQ(abc.Mid(0, 3).GetText(), abc.GetText());
    EXPECT_EQ(abc.Mid(-1, 3).GetText(), abc.GetText());
    // A real part needs its own terminator, so it cannot use the block of the whole text.
    EXPECT_NE(abc.Mid(0, 2).GetText(), abc.GetText());
}

TEST(AString, ConcatSharesAnEmptySidesPartner) {
    const AString empty;
    const AString x("x");
    EXPECT_EQ(AString::Concat(empty, x).GetText(), x.GetText());
    EXPECT_EQ(AString::Concat(x, empty).GetText(), x.GetText());
    const AString abcd = AString::Concat(AString("ab"), AString("cd"));
    EXPECT_STREQ(abcd.GetText(), "abcd");
    EXPECT_EQ(abcd.GetLength(), 4);
    AString grown("ab");
    // Both operands are the same text, so the old characters must stay readable until the joined
    // block is filled.
    grown += grown;
    EXPECT_STREQ(grown.GetText(), "abab");
}

TEST(AString, AllocBufferGivesZeroedBytesOrTheEmptyTextForImpossibleSizes) {
    AString text("previous");
    char* buffer = text.AllocBuffer(5);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(text.GetLength(), 5);
    // The loop includes index 5, the terminator that comes on top of the five requested bytes.
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(buffer[i], 0) << i;
    }
    buffer[0] = 'h';
    buffer[1] = 'i';
    EXPECT_STREQ(text.GetText(), "hi");

    // Lengths a peer may announce: n + 1 must not wrap, and no block holds 2^31 bytes.
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    // kInt32Max itself is refused too: with the terminator it would need 2^31 bytes.
    for (const std::int64_t n : {std::int64_t{0}, std::int64_t{-5}, kInt32Max, kInt32Max + 1,
                                 std::numeric_limits<std::int64_t>::max()}) {
        AString refused("previous");
        EXPECT_EQ(refused.AllocBuffer(n), nullptr) << n;
        // A refused size also drops the earlier text instead of leaving it in place.
        EXPECT_EQ(refused.GetLength(), 0) << n;
        EXPECT_STREQ(refused.GetText(), "") << n;
    }
}

TEST(AString, CopiesReleasedOnOtherThreadsFreeTheBlockOnce) {
    const AString shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns a copy in its closure and makes and drops 10000 more, so the holders of
        // one block are counted from four threads at once.
        threads.emplace_back([copy = shared] {
            for (int i = 0; i < 10000; ++i) {
                AString again = copy;
                EXPECT_EQ(again.GetLength(), 22);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_STREQ(shared.GetText(), "shared between threads");
}

}  // namespace
}  // namespace hsdsp
