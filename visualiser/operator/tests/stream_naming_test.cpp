/*
 * Pins down how channel names become streams and how a typed selection text becomes stream
 * numbers. Lists of C-string names are wrapped in a bare OP_CHOPInput and passed to findStreams,
 * whose results are compared as whole StreamChannels values; lettersToLower and
 * parseStreamSelection are called directly. The case tables record the expected edge behaviour,
 * and a trace names the row that fails. One test changes the process-wide C locale and has to put
 * it back before other tests run.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "visualiser/operator/stream_channels.h"
#include "visualiser/operator/stream_selection.h"

namespace qv::glowscope {
namespace {

// Only names matter to the stream finder; no samples are attached.
struct NamedInput {
    // names_ is filled before the body runs, so nameData points into this object's own vector. The
    // input borrows that buffer and is usable only while the object lives.
    explicit NamedInput(std::vector<const char*> names) : names_(std::move(names)) {
        input.numChannels = static_cast<int32_t>(names_.size());
        input.nameData = names_.data();
    }
    OP_CHOPInput input{};

  private:
    std::vector<const char*> names_;
};

std::vector<StreamChannels> streamsOf(std::vector<const char*> names) {
    // Kept as a named local so that the name buffer stays alive until findStreams has returned.
    NamedInput named(std::move(names));
    return findStreams(named.input);
}

TEST(LettersToLower, KeepsAsciiLettersOnly) {
    EXPECT_EQ(lettersToLower("X1"), "x");
    EXPECT_EQ(lettersToLower("r_2"), "r");
    EXPECT_EQ(lettersToLower("pad0"), "pad");
    EXPECT_EQ(lettersToLower("pos_x"), "posx");
    EXPECT_EQ(lettersToLower(""), "");
}

TEST(LettersToLower, DropsEveryNonAsciiByte) {
    // "x" with a UTF-8 accent, a Latin-1 byte and every high byte: none is a letter.
    EXPECT_EQ(lettersToLower("x\xC3\xA9"), "x");
    EXPECT_EQ(lettersToLower("\xD7"), "");
    std::string high;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int byte = 128; byte < 256; ++byte) {
        high.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(lettersToLower(high), "");
}

// In a single-byte locale the C library counts bytes such as 0xC9 and 0xE9 as letters; a
// channel name must read the same in every locale.
TEST(LettersToLower, ReadsTheSameInASingleByteLocale) {
    // Copied into a string, since later setlocale calls may overwrite the storage the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    const char* const latin1[] = {"de_DE.ISO-8859-1", "en_US.ISO-8859-1", "fr_FR.ISO-8859-1",
                                  "de_DE", "en_US"};
    const char* chosen = nullptr;
    for (const char* name : latin1) {
        if (std::setlocale(LC_CTYPE, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (chosen == nullptr) {
        GTEST_SKIP() << "no Latin-1 locale installed (localedef -i de_DE -f ISO-8859-1)";
    }
    // EXPECT rather than ASSERT, so that a mismatch still lets the test reach the line that
    // restores the locale.
    EXPECT_EQ(lettersToLower("X\xC9"), "x") << chosen;
    EXPECT_EQ(lettersToLower("\xE9x"), "x") << chosen;
    std::setlocale(LC_CTYPE, previous.c_str());
}

// Streams are numbered from 0; the other arguments are channel indices, with -1 for a channel the
// stream lacks.
StreamChannels stream(int32_t number, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    return StreamChannels{number, x, y, r, g, b};
}

TEST(FindStreams, ChannelListsBecomeStreams) {
    struct Case {
        std::vector<const char*> names;
        std::vector<StreamChannels> expected;
    };
    // In "x y x r g b" the second "x" opens stream 1 at index 2, which leaves stream 0 without
    // colours and stream 1 without a y. Names before the first "x" are dropped, a repeated "b"
    // keeps its first index, and "pos_x" reads as "posx", which opens nothing.
    const std::vector<Case> cases = {
        {{"x", "y", "r", "g", "b", "x1", "y1", "r1", "g1", "b1"},
         {stream(0, 0, 1, 2, 3, 4), stream(1, 5, 6, 7, 8, 9)}},
        {{"X", "Y", "R", "G", "B"}, {stream(0, 0, 1, 2, 3, 4)}},
        {{"x", "y", "r", "g", "b", "dgc", "pad0", "pad1"}, {stream(0, 0, 1, 2, 3, 4)}},
        {{"pos_x", "y", "r", "g", "b"}, {}},
        {{"y", "r", "g", "b", "x"}, {stream(0, 4, -1, -1, -1, -1)}},
        {{"x", "y", "x", "r", "g", "b"}, {stream(0, 0, 1, -1, -1, -1), stream(1, 2, -1, 3, 4, 5)}},
        {{"x", "y", "r", "g", "b", "b"}, {stream(0, 0, 1, 2, 3, 4)}},
        {{"x", "b", "g", "r", "y"}, {stream(0, 0, 4, 3, 2, 1)}},
        {{"x", "y", "r", "g", "x1", "y1", "r1", "g1", "b1"},
         {stream(0, 0, 1, 2, 3, -1), stream(1, 4, 5, 6, 7, 8)}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const char* name : c.names) {
            label += std::string(name) + " ";
        }
        SCOPED_TRACE(label);
        EXPECT_EQ(streamsOf(c.names), c.expected);
    }
}

TEST(FindStreams, NullNamesAreIgnoredChannels) {
    // The null at index 1 still takes up its place, so "y" is found at 2 and not at 1.
    EXPECT_EQ(streamsOf({"x", nullptr, "y", "r", "g", "b"}), std::vector{stream(0, 0, 2, 3, 4, 5)});

    // Value-initialisation leaves nameData null while numChannels claims five channels.
    OP_CHOPInput noNames{};
    noNames.numChannels = 5;
    EXPECT_TRUE(findStreams(noNames).empty());

    OP_CHOPInput negative{};
    negative.numChannels = -3;
    EXPECT_TRUE(findStreams(negative).empty());
}

TEST(ParseStreamSelection, WordsAndRanges) {
    struct Case {
        const char* text;
        int32_t count;
        std::set<int32_t> expected;
        bool malformed;
    };
    // The text counts streams from 1 and the result from 0, so "1-3" gives {0, 1, 2}. Numbers
    // outside 1 to count drop out silently, as in "0 4". A bad word sets malformed but keeps the
    // good ones: "a 2" still gives {1}. Trailing characters after a complete number or range are
    // ignored, so "1.5" selects 0 and "1-3-5" stops after "1-3".
    const std::vector<Case> cases = {
        {" \t*\r\n", 3, {0, 1, 2}, false},
        {"*", 0, {}, false},
        {"* 1", 3, {0}, true},  // "*" is only special alone
        {"2", 3, {1}, false},
        {"1 2 3", 3, {0, 1, 2}, false},
        {"1-2 3", 3, {0, 1, 2}, false},
        {"1-3", 3, {0, 1, 2}, false},
        {"0 4", 3, {}, false},
        {"3-1", 3, {}, true},
        {"a 2", 3, {1}, true},
        {"1.5", 3, {0}, false},
        {"1,2", 3, {0}, false},
        {"1-3-5", 5, {0, 1, 2}, false},
        {"+3", 3, {2}, false},
        {"2-", 3, {}, true},
        {"-2", 3, {}, true},
        {"+", 3, {}, true},
        {"1--2", 3, {}, true},
        {"-5--2", 3, {}, true},
        {"", 3, {}, false},
        {" \v\f ", 3, {}, false},
        {"1\v3", 3, {0, 2}, false},
        {"99999999999", 3, {}, true},
        {"2147483648", 3, {}, true},
        {"1-1000000", 2, {0, 1}, false},
        {"-2147483648-2", 3, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with " + std::to_string(c.count));
        const StreamSelection selection = parseStreamSelection(c.text, c.count);
        EXPECT_EQ(selection.streams, c.expected);
        EXPECT_EQ(selection.malformed, c.malformed);
    }
}

// Ranges reaching the ends of the 32-bit range must be walked only where streams exist:
// a literal walk would take 2^31 steps or never end.
TEST(ParseStreamSelection, HugeRangesStayCheap) {
    // Both ends lie outside the two existing streams, so the range is cut to 1-2 and gives {0, 1}.
    const StreamSelection wide = parseStreamSelection("0-2147483647", 2);
    EXPECT_EQ(wide.streams, (std::set<int32_t>{0, 1}));
    EXPECT_FALSE(wide.malformed);

    // Both words are well formed and merely lie above the two streams, hence an empty set without
    // malformed.
    const StreamSelection top =
        parseStreamSelection("2147483647-2147483647 2147483640-2147483647", 2);
    EXPECT_TRUE(top.streams.empty());
    EXPECT_FALSE(top.malformed);

    const StreamSelection lowest = parseStreamSelection("+-2147483648-1", 2);
    EXPECT_TRUE(lowest.malformed);  // the first part "+" holds no digit
}

}  // namespace
}  // namespace qv::glowscope
