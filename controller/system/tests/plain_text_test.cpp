/*
 * Checks the text and memory helpers at their edges: null pointers, negative counts and
 * overlapping areas. Copies are compared with whole expected buffers or strings, so that a wrong
 * byte or a missing terminator shows. The copying helpers take the source first and the
 * destination last.
 */
#include "controller/system/plain_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace hsdsp {
namespace {

TEST(PlainText, LengthAndEqualityReadNullAsEmpty) {
    EXPECT_EQ(StrLen(nullptr), 0u);
    EXPECT_EQ(StrLen("abc"), 3u);
    EXPECT_TRUE(StrEqual(nullptr, ""));
    EXPECT_TRUE(StrEqual("", nullptr));
    EXPECT_TRUE(StrEqual("ab", "ab"));
    EXPECT_FALSE(StrEqual("ab", "abc"));
    EXPECT_FALSE(StrEqual("abc", "ab"));
    EXPECT_FALSE(StrEqual(nullptr, "a"));
}

TEST(PlainText, StrCopyMax) {
    struct Case {
        const char* source;
        std::int64_t n;
        const char* expected;  // the buffer afterwards, which starts as "########"
    };
    // A count of 0 still writes the terminator, while a negative count leaves the buffer alone. A
    // count beyond the text stops at its end.
    const Case cases[] = {
        {"hello", 3, "hel"},
        {"hello", 5, "hello"},
        {"hello", 7, "hello"},
        {"hello", 0, ""},
        {nullptr, 4, ""},
        {"hello", -1, "########"},
        {"hello", -100, "########"},
    };
    for (const Case& c : cases) {
        // The ninth byte stays zero, so an untouched buffer still reads as a string.
        std::array<char, 9> buffer{};
        std::memset(buffer.data(), '#', 8);
        StrCopyMax(c.source, c.n, buffer.data());
        EXPECT_STREQ(buffer.data(), c.expected) << c.n;
    }
    StrCopyMax("hello", 3, nullptr);
}

TEST(PlainText, MemMoveCopiesOverlappingAreasAsThroughASpareBuffer) {
    struct Case {
        int from;
        int to;
        int n;
    };
    // Both directions, overlapping or not, aligned alike or not, short and long.
    const Case cases[] = {{0, 3, 10}, {3, 0, 10}, {0, 4, 40}, {4, 0, 40}, {1, 5, 33},
                          {5, 1, 33}, {2, 50, 8}, {0, 0, 20}, {7, 6, 1},  {0, 1, 63}};
    for (const Case& c : cases) {
        std::array<unsigned char, 64> buffer{};
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // Multiplying by 7 gives all 64 bytes different values modulo 256, so a byte copied
            // from the wrong place cannot match by chance.
            buffer[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        std::array<unsigned char, 64> expected = buffer;
        std::array<unsigned char, 64> spare{};
        for (int i = 0; i < c.n; ++i) {
            spare[i] = buffer[c.from + i];
        }
        for (int i = 0; i < c.n; ++i) {
            expected[c.to + i] = spare[i];
        }
        // For 0 to 3 with 10 bytes, a plain forward copy would overwrite byte 3 before reading it.
        MemMove(buffer.data() + c.from, c.n, buffer.data() + c.to);
        EXPECT_EQ(buffer, expected) << c.from << " -> " << c.to << " n " << c.n;
    }
    std::array<unsigned char, 4> untouched{1, 2, 3, 4};
    // A negative count or a null pointer on either side must change nothing.
    MemMove(untouched.data(), -1, untouched.data() + 1);
    MemMove(nullptr, 2, untouched.data());
    MemMove(untouched.data(), 2, nullptr);
    EXPECT_EQ(untouched, (std::array<unsigned char, 4>{1, 2, 3, 4}));
}

TEST(PlainText, StrDupCopiesTheText) {
    EXPECT_EQ(StrDup(nullptr), nullptr);
    const char* name = "Auto generated Task";
    const auto copy = StrDup(name);
    ASSERT_NE(copy, nullptr);
    // The copy must have its own storage, not point at the source.
    EXPECT_NE(copy.get(), name);
    EXPECT_STREQ(copy.get(), name);
}

}  // namespace
}  // namespace hsdsp
