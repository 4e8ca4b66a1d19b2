/*
 * Runs number reading and option reading over tables of words and compares the outcome with what
 * each row expects. The refusal test builds a fresh reader for each row, registers the same four
 * options on it, and then checks either the refusal's text or the index at which reading stopped.
 * The last test reads one longer command line and checks the variables that the options were bound
 * to, including one whose option is not given.
 */
#include "tools/args/argument_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/args/strict_number.h"

namespace qv::args {
namespace {

TEST(StrictNumber, TakesOnlyTheWholeWordWithinItsRange) {
    EXPECT_EQ(readNumber<int>("12"), 12);
    EXPECT_EQ(readNumber<int>("-7"), -7);
    // Each word breaks the whole-word rule in its own way. from_chars skips no blanks and takes no
    // leading plus, it stops "0x10" at the x after reading 0, and it reports 99999999999 as out of
    // range for a 32-bit int.
    for (const char* word : {"", "12x", " 12", "12 ", "+1", "0x10", "99999999999", "1.5"})
        EXPECT_EQ(readNumber<int>(word), std::nullopt) << '"' << word << '"';
    // from_chars accepts a minus sign for signed types only, so "-1" is refused instead of
    // wrapping to 65535.
    EXPECT_EQ(readNumber<std::uint16_t>("-1"), std::nullopt);

    const NumberRange<int> oneToFive{1, 5};
    EXPECT_EQ(readNumber<int>("1", oneToFive), 1);
    EXPECT_EQ(readNumber<int>("5", oneToFive), 5);
    EXPECT_EQ(readNumber<int>("0", oneToFive), std::nullopt);
    EXPECT_EQ(readNumber<int>("6", oneToFive), std::nullopt);

    // A floating-point word may name an infinity or NaN; the default range takes neither.
    ASSERT_TRUE(readNumber<double>("inf"));
    EXPECT_TRUE(std::isinf(*readNumber<double>("inf")));
    // The empty braces pick the overload with a range, bounded by lowest() and max(). Infinities
    // lie outside it, NaN fails both comparisons, and 1e999 already fails in from_chars because no
    // double can hold it.
    for (const char* word : {"inf", "-inf", "nan", "1e999"})
        EXPECT_EQ(readNumber<double>(word, {}), std::nullopt) << word;
    EXPECT_EQ(readNumber<double>("2.5e3", {}), 2500.0);
}

struct Read {
    const char* name;
    ArgumentRules rules;
    std::vector<std::string> args;
    std::string said;  // the refusal, or "" when the reading succeeds
    // Index of the first word the reader leaves unread. It is compared only in rows that succeed
    // without --help.
    std::size_t operandsAt = 0;
};

ArgumentRules worded(const char* unknown, const char* missing, const char* bad) {
    ArgumentRules rules;
    rules.unknownOption = unknown;
    rules.missingValue = missing;
    rules.badValue = bad;
    return rules;
}

ArgumentRules inlineValues() {
    ArgumentRules rules;
    rules.inlineValues = true;
    return rules;
}

ArgumentRules operandsFollow() {
    ArgumentRules rules;
    rules.operandsFollow = true;
    return rules;
}

TEST(ArgumentReader, RefusesInTheToolsWordsAndStopsWhereItShould) {
    const ArgumentRules plain;
    const ArgumentRules listener =
        worded("unknown option {argument}", "missing value after {option}",
               "bad value for {option}: {value}");
    // Four words consumed give 4 in the "values" row, while "step" ends the options at index 2.
    // "--frames 0" is a whole number outside 1 to 1000 and so gets the option's own text, whereas
    // 99999999999 never becomes an int and gets the general one.
    const Read reads[] = {
        {"no options", plain, {}, "", 0},
        {"values", plain, {"--count", "3", "--name", "x"}, "", 4},
        // An unknown option is unknown whether or not a word follows it.
        {"unknown last", listener, {"--bogus"}, "unknown option --bogus"},
        {"unknown before a word", listener, {"--bogus", "1"}, "unknown option --bogus"},
        {"missing value", listener, {"--count"}, "missing value after --count"},
        {"bad value", listener, {"--count", "3x"}, "bad value for --count: 3x"},
        {"bad value, default words",
         plain,
         {"--count", "-1"},
         "--count expects a count, not \"-1\""},
        {"out of range, own words", plain, {"--frames", "0"}, "--frames must be at least 1"},
        {"overflow is not out of range",
         plain,
         {"--frames", "99999999999"},
         "--frames expects a number, not \"99999999999\""},
        {"an operand is an unknown option", plain, {"step"}, "unknown option step"},
        {"operands follow", operandsFollow(), {"--count", "2", "step", "--bogus"}, "", 2},
        {"inline value", inlineValues(), {"--count=4"}, "", 1},
        {"inline value refused",
         inlineValues(),
         {"--count=x"},
         "--count expects a count, not \"x\""},
        {"no inline values", plain, {"--count=4"}, "unknown option --count=4"},
        {"a stopping flag ends the reading", plain, {"--help", "--bogus"}, "", 0},
        {"a typed placeholder stays as typed", plain, {"--{value}"}, "unknown option --{value}"},
        {"the option's own refusal", plain, {"--name", ""}, "a name cannot be empty"},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        bool help = false;
        std::uint64_t count = 0;
        std::optional<int> frames;
        std::string name;
        ArgumentReader reader(read.rules);
        // The final true makes the flag end the reading, so the "--bogus" typed after "--help"
        // draws no refusal.
        reader.flag({"--help", "-h"}, help, true);
        reader.number<std::uint64_t>("--count", count, {"a count"});
        reader.number<int>("--frames", frames,
                           {"a number", {1, 1000}, "--frames must be at least 1"});
        reader.option("--name", [&](const std::string& value) -> Result<void> {
            if (value.empty())
                return Error<>{0, "a name cannot be empty"};
            name = value;
            return {};
        });
        const Result<std::size_t> result = reader.read(read.args);
        if (!read.said.empty()) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().text, read.said);
            continue;
        }
        ASSERT_TRUE(result) << result.error().text;
        // A stopping flag reports the end of all the words, not its own position: "--help --bogus"
        // gives 2.
        const std::size_t expectedAt = help ? read.args.size() : read.operandsAt;
        EXPECT_EQ(*result, expectedAt);
    }
}

TEST(ArgumentReader, StoresWhatItReads) {
    bool info = false;
    bool help = false;
    double fps = 60;
    std::optional<std::uint64_t> count;
    std::string library = "default";
    ArgumentReader reader(inlineValues());
    reader.flag({"--info"}, info);
    reader.flag({"--help", "-h"}, help);
    reader.number<double>("--fps", fps, {"a number", {0.001, 1.0e6}});
    reader.number<std::uint64_t>("--count", count, {"a count"});
    reader.text("--library", library);
    // With inline values on, the two-word form still works, and the word after --library is its
    // value even though "-x.so" starts with a dash.
    const std::vector<std::string> args{"--info", "--fps=29.97", "--library", "-x.so", "-h"};
    ASSERT_TRUE(reader.read(args));
    EXPECT_TRUE(info);
    EXPECT_TRUE(help);  // a flag that does not stop the reading is only set
    EXPECT_DOUBLE_EQ(fps, 29.97);
    // --count was not given, so the optional stays empty, which a caller can tell apart from a
    // typed 0.
    EXPECT_EQ(count, std::nullopt);
    EXPECT_EQ(library, "-x.so");
}

}  // namespace
}  // namespace qv::args
