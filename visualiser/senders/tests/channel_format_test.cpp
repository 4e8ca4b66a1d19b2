/*
 * Pins down how channel format texts are split, validated, printed and searched. A format is a
 * list of entries, each pairing a group with one of its letters, and the tests go from parse() to
 * the messages of validate(), the text and report of toString(), and the positions from indexOf().
 * Messages are compared whole, so a change of wording fails here.
 */
#include "visualiser/senders/channel_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/visualiser/stderr_capture.h"

using qv::ChannelFormat;
using qv::FormatChannel;

// Runs of blanks, tabs and line breaks count as one separator, also at both ends. A one-letter
// group gives an entry whose group and letter are the same, as in {"Y", "Y"}.
TEST(ChannelFormat, ParseSplitsTokensIntoOneEntryPerLetter) {
    const ChannelFormat f = ChannelFormat::parse(" \tXY   RGB\n Y ");
    const std::vector<FormatChannel> expected{{"XY", "X"},  {"XY", "Y"},  {"RGB", "R"},
                                              {"RGB", "G"}, {"RGB", "B"}, {"Y", "Y"}};
    EXPECT_EQ(f.entries(), expected);
    EXPECT_TRUE(ChannelFormat::parse("").empty());
    EXPECT_TRUE(ChannelFormat::parse(" \t\r\n").empty());
    EXPECT_EQ(qv::xyRgbFormat(), ChannelFormat::parse("XY RGB"));
}

TEST(ChannelFormat, ValidateGivesTheFirstFailingRulesMessage) {
    struct Case {
        const char* text;
        const char* message;  // empty: valid
    };
    // The rules have an order: "XY RG" is reported for its 4 channels and not for its spelling,
    // and "X Y RGB" has enough letters, so it fails at its start. After XY, single Y and C groups
    // may stand in for RGB or CIE, and only the multi-letter groups may not repeat.
    const Case cases[] = {
        {"XY RGB", ""},
        {"XY CIE", ""},
        {"XY Y C Y", ""},
        {"XY RGB Y C", ""},
        {"XY RGB Y Y", ""},
        {"", "Format must contain at least 5 channels (XY COLOR), got only 0."},
        {"XY RG", "Format must contain at least 5 channels (XY COLOR), got only 4."},
        {"YX RGB", "Format must start with channels XY."},
        {"XY Y C Z", "XY channels must be followed by RGB or CIE."},
        {"XY XY RGB", "Got too many channels (X) for multi-channel XY."},
        {"XY RGB RGB", "Got too many channels (R) for multi-channel RGB."},
        {"XY RGB Y RGB", "Got too many channels (R) for multi-channel RGB."},
        {"X Y RGB", "Format must start with channels XY."},
        {"XY R G B", "XY channels must be followed by RGB or CIE."},
        {"XY rgb", "XY channels must be followed by RGB or CIE."},
    };
    for (const Case& c : cases) {
        // The old text shows that validate() also clears the message when the format is valid.
        std::string message = "stale";
        const bool valid = ChannelFormat::parse(c.text).validate(message);
        EXPECT_EQ(valid, std::string(c.message).empty()) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

// parse() takes the letters from the group's own text, so a letter that disagrees with its group
// can only be tested with entries given directly.
TEST(ChannelFormat, ValidateChecksSpellingOfHandBuiltEntries) {
    const ChannelFormat f({{"XY", "X"}, {"XY", "Q"}, {"RGB", "R"}, {"RGB", "G"}, {"RGB", "B"}});
    std::string message;
    EXPECT_FALSE(f.validate(message));
    EXPECT_EQ(message, "Expected channel Y, got Q in multi-channel XY.");
}

TEST(ChannelFormat, ToStringGivesGroupsBackAndReportsInvalidFormats) {
    struct Case {
        const char* text;
        const char* result;
        const char* report;  // empty: nothing on the error stream
    };
    // An invalid format still gives a text besides the report; for "XY RGB RGB" the repeated group
    // appears once.
    const Case cases[] = {
        {"XY RGB", "XY RGB", ""},
        {"  XY  RGB  Y C ", "XY RGB Y C", ""},
        {"XY RGB Y Y", "XY RGB Y Y", ""},
        {"", "",
         "Invalid channel format turned to string: Format must contain at least 5 channels (XY "
         "COLOR), got only 0.\n"},
        {"XY RGB RGB", "XY RGB",
         "Invalid channel format turned to string: Got too many channels (R) for multi-channel "
         "RGB.\n"},
    };
    for (const Case& c : cases) {
        StderrCapture err;
        EXPECT_EQ(ChannelFormat::parse(c.text).toString(), c.result) << c.text;
        EXPECT_EQ(err.text(), c.report) << c.text;
    }
}

TEST(ChannelFormat, IndexOfMatchesExactlyAndOneLetterGroupsByThemselves) {
    // The positions are X 0, Y 1, R 2, G 3, B 4, Y 5 and C 6. The Y inside XY must not answer a
    // search for the group Y, so that search gives 5, and -1 in a format without such a group.
    const ChannelFormat f = ChannelFormat::parse("XY RGB Y C");
    EXPECT_EQ(f.indexOf("Y", ""), 5);
    EXPECT_EQ(f.indexOf("C", ""), 6);
    EXPECT_EQ(f.indexOf("RGB", "G"), 3);
    EXPECT_EQ(f.indexOf("XY", "Y"), 1);
    EXPECT_EQ(f.indexOf("rgb", "g"), -1);
    EXPECT_EQ(f.indexOf("XY", ""), -1);
    EXPECT_EQ(qv::xyRgbFormat().indexOf("Y", ""), -1);
}

TEST(ChannelFormat, ColorGroupsAreExactlyFourTexts) {
    for (const char* g : {"RGB", "CIE", "Y", "C"})
        EXPECT_TRUE(qv::isColorGroup(g)) << g;
    for (const char* g : {"rgb", "XY", "", "RG", "y"})
        EXPECT_FALSE(qv::isColorGroup(g)) << g;
}
