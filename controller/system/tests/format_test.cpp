/*
 * Checks the text formatter with table rows of a format, its arguments and the expected text, then
 * through the front ends that take a variadic list or checked arguments. The rows go through one
 * helper that appends to a 256-byte buffer, so a test can set the starting point just short of the
 * 255-character cut. The closing tests cover joining the lines of a text into one, with a buffer
 * of the same size and the same cut.
 */
#include "controller/system/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controller/system/join_text_lines.h"

namespace hsdsp {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

// The result includes the text given as before, so expected values have to start with it. That
// text may be at most 255 characters long, since strcpy does not check the buffer's size.
std::string FormatArgs(const char* format, const std::vector<FormatArg>& args,
                       const char* before = "") {
    char buffer[kFormatBufferSize] = {};
    std::strcpy(buffer, before);
    VFormatArgs(format, buffer, args);
    return buffer;
}

void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(FormatArgs(c.format, c.args), c.expected) << c.format;
}

// The second argument of i is a width that keeps the rightmost characters, so 12345 in width 3
// gives 345. With the 0 flag the zeros go in front of the sign, as in 00-42. The second argument
// of p is a count of hex digits held between 1 and 8: 0 still gives F, and 9 gives eight digits. x
// writes the low byte as a character, so 0x141 gives the same A as 65.
TEST(VFormat, IntegerForms) {
    ExpectCases({
        {"%d", {0}, "0"},
        {"%D", {42}, "42"},
        {"%d", {kMinInt}, "-2147483648"},
        {"%d|%d", {kMaxInt, -7}, "2147483647|-7"},
        {"%k", {1234567}, "1,234,567"},
        {"%k", {-1000}, "-1,000"},
        {"%k", {999}, "999"},
        {"%k", {kMinInt}, "-2,147,483,648"},
        {"%i", {42, 5}, "   42"},
        {"%0i", {42, 5}, "00042"},
        {"%0i", {-42, 5}, "00-42"},
        {"%i", {-42, 3}, "-42"},
        {"%i", {-42, 2}, "42"},  // the sign position drops first
        {"%i", {12345, 3}, "345"},
        {"%i", {5, 0}, ""},
        {"%i", {5, -3}, ""},
        {"%h", {255}, "000000FF"},
        {"%H", {-1}, "FFFFFFFF"},
        {"%p", {255, 0}, "F"},
        {"%p", {0x1234, 9}, "00001234"},
        {"%p", {0x1234, 3}, "234"},
        {"%x", {65}, "A"},
        {"%x", {0x141}, "A"},
    });
}

// The number after a text is a width. m cuts without padding, while l, r and c first trim blanks
// and then pad on the right, the left or both sides; an odd blank goes to the right, as ab in
// width 5 shows. With the . flag a cut text gives up its last kept character for the byte FA:
// abcdef in width 3 becomes ab and the mark, while abc fits and stays unmarked.
TEST(VFormat, TextForms) {
    ExpectCases({
        {"%s", {"abc"}, "abc"},
        {"a%sb", {nullptr}, "ab"},
        {"%n", {"  a b  "}, "a b"},
        {"%m", {"abcdef", 3}, "abc"},
        {"%.m", {"abcdef", 3}, "ab\xFA"},
        {"%.m", {"abc", 3}, "abc"},
        {"x%.m", {"abc", 0}, "x"},
        {"%l", {"abcdef", 4}, "abcd"},
        {"%.l", {"abcdef", 4}, "abc\xFA"},
        {"%l", {"ab", 4}, "ab  "},
        {"%l", {"  ab", 3}, "ab "},
        {"x%.l", {"abc", 0}, "x"},  // the mark never lands on what came before
        {"%c", {"ab", 6}, "  ab  "},
        {"%c", {"ab", 5}, " ab  "},
        {"%c", {" abcdef ", 4}, "abcd"},
        {"%.c", {"abcdef", 4}, "abc\xFA"},
        {"%r", {" ab ", 4}, "  ab"},
        {"%r", {"abcdef", 3}, "abc"},
        {"%.r", {"abcdef", 3}, "ab\xFA"},
        {"x%.r", {"abc", 0}, "x"},
        {"x%.c", {"abc", -2}, "x"},
        {"%l|%r|%c|", {nullptr, 2, nullptr, 2, nullptr, 2}, "  |  |  |"},
    });
}

// A character that is no conversion is written as itself once the flags before it are consumed.
// Digits other than 0 are not flags, so %5d writes the 5 and then a plain d. A % or flags at the
// very end write nothing.
TEST(VFormat, OtherCharactersAndFlags) {
    ExpectCases({
        {"%q", {}, "q"},
        {"%%", {}, "%"},
        {"%.^0q", {}, "q"},
        {"%5d", {}, "5d"},
        {"ab%.", {}, "ab"},
        {"ab%.^0", {}, "ab"},
        {"ab%", {}, "ab"},
    });
}

// e writes five decimals and a two-digit exponent, with ^ fourteen and three digits. The . flag
// reads the number of decimals from the arguments, and 9 is held to five here. u picks the shorter
// fixed form and drops trailing zeros down to one decimal, but without ^ changes to the exponent
// form for 2000000 and 0.0001.
TEST(VFormat, FloatingPointForms) {
    // f takes an integer width and a number of decimals; with the . flag a third number limits the
    // whole length, sign and point included. In 5 characters 3.14159 gives 3.142 and its negative
    // -3.14. Rounding 9.996 up adds a digit, so in 4 characters it becomes 10.0, not 10.00.
    ExpectCases({
        {"%e", {0.0}, "0.00000E+00"},
        {"%e", {123.456}, "1.23456E+02"},
        {"%e", {-123.456}, "-1.23456E+02"},
        {"%.e", {0.5, 2}, "5.00E-01"},
        {"%.e", {0.5, 9}, "5.00000E-01"},
        {"%^e", {123.456}, "1.23456000000000E+002"},
        {"%.^e", {0.5, 3}, "5.000E-001"},
        {"%^e", {1e300}, "1.00000000000000E+300"},
        {"%f", {3.14159, 1, 2}, "3.14"},
        {"%.f", {3.14159, 1, 9, 5}, "3.142"},
        {"%.f", {-3.14159, 1, 9, 5}, "-3.14"},
        {"%.f", {9.996, 1, 9, 4}, "10.0"},
        {"%f", {-0.25, 1, 2}, "-0.25"},
        {"%f", {-0.25, 0, 2}, "-0.25"},
        {"%f", {2.0, 1, 0}, "2"},
        {"%f", {123.4, 1, 1}, "23.4"},  // digits beyond the integer width drop
        {"%^f", {2.5, 3, 12}, "2.500000000000"},
        {"%^f", {0.1, 1, 25}, "0.1000000000000000000"},
        {"%u", {0.0}, "0.0"},
        {"%u", {5.0}, "5.0"},
        {"%u", {0.25}, "0.25"},
        {"%u", {123.456}, "123.456"},
        {"%u", {-0.5}, "-0.5"},
        {"%u", {2000000.0}, "2.00000E+06"},
        {"%u", {0.0001}, "1.00000E-04"},
        {"%^u", {2.5}, "2.5"},
        {"%^u", {2000000.0}, "2000000.0"},
        {"%.u", {3.14159, 5}, "3.142"},
        {"%.u", {2.0, 0}, "2.0"},
    });
}

// Values no fixed width can hold print a fixed text instead of an undefined conversion.
TEST(VFormat, NonFiniteAndHugeValuesPrintAFixedText) {
    // The last two rows put the fixed-point limit between 9e18, which still prints, and 1e19,
    // which does not. Inf keeps its minus sign, while NaN and Overflow are written without one.
    ExpectCases({
        {"%e|%u|%f", {kNaN, -kNaN, kNaN, 1, 2}, "NaN|NaN|NaN"},
        {"%e|%^u|%^f", {kInf, -kInf, kInf, 1, 2}, "Inf|-Inf|Inf"},
        {"%e|%u", {1e300, -1e300}, "Inf|-Inf"},  // beyond single precision
        {"%^f|%f", {1e30, 1, 2, -1e30, 1, 2}, "Overflow|Overflow"},
        {"%.^f", {1e19, 1, 2, 8}, "Overflow"},
        {"%^f", {-9e18, 20, 1}, "-9000000000000000000.0"},
    });
    // This is the smallest positive double, which carries very few significant bits, so just the
    // leading digits and the exponent are compared.
    const std::string tiny = FormatArgs("%^e", {5e-324});
    EXPECT_EQ(tiny.substr(0, 7), "4.94065") << tiny;
    EXPECT_EQ(tiny.substr(tiny.size() - 5), "E-324") << tiny;
}

TEST(VFormat, CutsSilentlyAt255Characters) {
    // 250 characters leave room for 5: abcdefgh keeps abcde, and -123456 keeps its sign and four
    // digits.
    const std::string full(250, 'x');
    EXPECT_EQ(FormatArgs("%s", {"abcdefgh"}, full.c_str()), full + "abcde");
    EXPECT_EQ(FormatArgs("%d", {-123456}, full.c_str()), full + "-1234");
    // Two places are left, fewer than either width allows, so m and r put the mark in the second
    // one.
    EXPECT_EQ(FormatArgs("%.m", {"abcdef", 10}, std::string(253, 'x').c_str()),
              std::string(253, 'x') + "a\xFA");
    EXPECT_EQ(FormatArgs("%.r", {"abcdef", 3}, std::string(253, 'x').c_str()),
              std::string(253, 'x') + "a\xFA");
    // L marks only while the buffer still has room after the field: not when the buffer ran
    // out first, nor when the width ran out exactly as the buffer filled.
    EXPECT_EQ(FormatArgs("%.l", {"abcdef", 4}, std::string(253, 'x').c_str()),
              std::string(253, 'x') + "ab");
    // 251 + 4 fills the buffer to exactly 255, so abcd stays unmarked. Starting from 250, the
    // field ends at 254 and the mark is written.
    EXPECT_EQ(FormatArgs("%.l", {"abcdef", 4}, std::string(251, 'x').c_str()),
              std::string(251, 'x') + "abcd");
    EXPECT_EQ(FormatArgs("%.l", {"abcdef", 4}, std::string(250, 'x').c_str()),
              std::string(250, 'x') + "abc\xFA");
    EXPECT_EQ(FormatArgs("%s", {"more"}, std::string(255, 'x').c_str()), std::string(255, 'x'));
}

// Widths of any size pad up to the 255-character cut and never beyond.
TEST(VFormat, WideFieldsStopAtTheCut) {
    // The 299 blanks in front use up the buffer, so the 7 itself is cut.
    EXPECT_EQ(FormatArgs("%i", {7, 300}), std::string(255, ' '));
    EXPECT_EQ(FormatArgs("%0i", {7, kMaxInt}), std::string(255, '0'));
    EXPECT_EQ(FormatArgs("%l", {"ab", 1000}), "ab" + std::string(253, ' '));
    EXPECT_EQ(FormatArgs("%c", {"ab", kMaxInt}), std::string(255, ' '));
    // 254 blanks and the a make 255; the b falls past the cut.
    EXPECT_EQ(FormatArgs("%r", {"ab", 256}), std::string(254, ' ') + "a");
    // The integer width of f is an upper limit and adds no blanks, so even the largest width gives
    // plain 1.5.
    EXPECT_EQ(FormatArgs("%f|%f", {1.5, 1000, 1, 1.5, kMaxInt, 1}), "1.5|1.5");
    EXPECT_EQ(FormatArgs("%i|%i", {7, 250, 8, 2}), std::string(249, ' ') + "7|" + " 8");
}

// A buffer whose 256 bytes hold no 0 counts as full: nothing is read or written past it.
TEST(VFormat, ReadsAnUnterminatedBufferOnlyWithinItsSize) {
    // A heap block of exactly this size lets a memory checker notice an access one byte past the
    // end.
    const auto buffer = std::make_unique<char[]>(kFormatBufferSize);
    std::memset(buffer.get(), 'x', kFormatBufferSize);
    VFormatArgs("%s", buffer.get(), std::vector<FormatArg>{"abc"});
    // One x is gone because the last byte now holds the terminator.
    EXPECT_EQ(std::string(buffer.get()), std::string(255, 'x'));
}

TEST(VFormat, NullFormatOrBufferChangesNothing) {
    char buffer[kFormatBufferSize] = "keep";
    VFormatArgs(nullptr, buffer, {});
    EXPECT_STREQ(buffer, "keep");
    // There is no buffer to compare, so this passes by returning without a crash.
    VFormatArgs("%s", nullptr, std::vector<FormatArg>{"abc"});
    EXPECT_EQ(FormatAString(nullptr).GetLength(), 0);
}

// Arguments of another kind than the letter needs, or missing ones, read as null, 0 or 0.0.
TEST(VFormat, ArgumentsOfTheWrongKindReadAsEmpty) {
    // A mismatched argument still uses up its place: d takes the text, s takes 5 and u takes 7, so
    // later letters do not shift. The integer 7 is not converted for u, which prints 0.0.
    ExpectCases({
        {"%d|%s|%u", {"text", 5, 7}, "0||0.0"},
        {"%d|%s|%e", {}, "0||0.00000E+00"},
    });
}

std::string CallVFormatInto(const char* format, ...) {
    // The old text shows that this front end starts afresh instead of appending, and that a null
    // format still empties the buffer.
    char buffer[kFormatBufferSize] = "old";
    std::va_list args;
    va_start(args, format);
    VFormatInto(format, buffer, args);
    va_end(args);
    return buffer;
}

TEST(VFormat, ReadsAVariadicArgumentList) {
    EXPECT_EQ(CallVFormatInto("%s=%d", "n", 5), "n=5");
    EXPECT_EQ(CallVFormatInto("%d.%d.%d.%d", 192, 168, 0, 1), "192.168.0.1");
    // The letters decide what is read from the list: %.l takes a text and an int, %^f a double and
    // two ints. The final -1,000 comes out right just when the fields before it took exactly their
    // own arguments.
    EXPECT_EQ(CallVFormatInto("%.l|%^f|%k", "abcdef", 4, 2.5, 1, 2, -1000), "abc\xFA|2.50|-1,000");
    EXPECT_EQ(CallVFormatInto(nullptr), "");
}

TEST(VFormat, CheckedFrontEnds) {
    char buffer[kFormatBufferSize] = "old";
    FormatInto("LArchiveBase::ReadCountMinMax: %d bytes available, but min %d bytes required!",
               buffer, 3, 8);
    EXPECT_STREQ(buffer,
                 "LArchiveBase::ReadCountMinMax: 3 bytes available, but min 8 bytes required!");
    // Appends to the text made above. The 4 limits the whole length of the number, so 1.5 prints
    // as 1.50.
    FormatAppend(" %s %h %.u", buffer, "x", 0xFFu, 1.5f, 4);
    EXPECT_STREQ(buffer,
                 "LArchiveBase::ReadCountMinMax: 3 bytes available, but min 8 bytes required! x "
                 "000000FF 1.50");
    EXPECT_STREQ(FormatAString("Filesystem error (%d)!", 5).GetText(), "Filesystem error (5)!");
    EXPECT_EQ(FormatAString("%s", std::string(300, 'y').c_str()).GetLength(), 255);
}

// A run of \r and \n in either order becomes one space, and empty lines vanish with it. Blanks at
// the start of a line drop, but those after the last word stay. $$ is removed together with a C or
// c after it; before another character just the pair goes, so x$$$y gives x$y.
TEST(JoinTextLines, JoinsLinesIntoOne) {
    struct Join {
        const char* text;
        std::string expected;
    };
    const Join cases[] = {
        {"  first\r\n\r\nsecond", "first second"},
        {"a\rb\nc\r\nd\n\re", "a b c d e"},
        {"a\r\n  b  ", "a b  "},
        {"x$$Cyz", "xz"},
        {"x$$cyz", "xz"},
        {"x$$$y", "x$y"},
        {"x$$Ab", "xAb"},
        {"a\nb$$", "a b"},
        {"a\nb$$C", "a b"},
        {"  \r\n   \r\n", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const Join& c : cases) {
        char buffer[kFormatBufferSize] = "old";
        // The buffer is returned, and its old text is replaced even when the source is null.
        EXPECT_EQ(JoinTextLines(c.text, buffer), buffer);
        EXPECT_EQ(std::string(buffer), c.expected) << (c.text ? c.text : "null");
    }
}

TEST(JoinTextLines, KeepsAt255Characters) {
    // Left uninitialised, as the function writes the buffer from its start and does not append.
    char buffer[kFormatBufferSize];
    const std::string longLine = std::string(300, 'a') + "\nb";
    JoinTextLines(longLine.c_str(), buffer);
    EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    // 250 characters and the joining space make 251, which leaves room for four of the ten b's.
    const std::string twoLines = std::string(250, 'a') + "\n" + std::string(10, 'b');
    JoinTextLines(twoLines.c_str(), buffer);
    EXPECT_EQ(std::string(buffer), std::string(250, 'a') + " bbbb");
}

}  // namespace
}  // namespace hsdsp
