#include "controller/system/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hsdsp {
namespace {

struct Pair {
    const char* a;
    const char* b;
    int expected;
};

TEST(Collation, NaturalOrder) {
    const Pair cases[] = {
        {"pic2", "pic10", -1},
        {"pic10", "pic2", 1},
        {"a7", "a07", -1},
        {"a07", "a7", 1},
        {"Abc", "aBC", 0},
        {"\x84", "\x8E", 0},        // a and A with diaeresis
        {"a", "\x81", -1},          // unsigned bytes: A before u with diaeresis
        {"a1", "aa", -1},           // a digit before a letter
        {"x10y", "x10z", -1},       // the bytes after equal runs decide
        {"x4294967296", "x1", -1},  // 2^32 wraps to 0
        {"x4294967297", "x1", 1},   // wraps to 1, the longer run last
        {"#u_10", "#u_9", -1},      // names of the #u_ kind by plain collation
        {"#U_b", "#u_A", 1},
        {"#u_10", "u_9", -1},             // only one side: natural order
        {"dir/#u_b", "DIR/#U_A", 1},      // rests after a slash, plain collation
        {"dir\\#u_10", "dir\\#u_9", -1},  // and after a backslash
        {"ab", "abc", -1},
        {"", "", 0},
        {nullptr, "", -1},
        {"", nullptr, 1},
        {nullptr, nullptr, 0},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(StrCompareNatural(c.a, c.b), c.expected)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
}

TEST(Collation, PlainCollationAndEquality) {
    const Pair order[] = {
        {"abc", "ABD", -1}, {"ab", "abc", -1}, {"\x9A", "\x81", 0},   {"pic2", "pic10", 1},
        {nullptr, "", -1},  {"a", nullptr, 1}, {nullptr, nullptr, 0},
    };
    for (const Pair& c : order)
        EXPECT_EQ(StrCompareCollate(c.a, c.b), c.expected)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");

    const Pair equal[] = {
        {"\x84", "\x8E", 1}, {"a", "ab", 0}, {"HeLLo", "hello", 1}, {"\xE4", "\xC4", 0},
        {nullptr, "", 1},    {"", "x", 0},   {"#u_", "#U_", 1},
    };
    for (const Pair& c : equal)
        EXPECT_EQ(StrEqualNoCase(c.a, c.b), c.expected == 1)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
}

TEST(Collation, SortsNameListsNaturally) {
    std::vector<std::string> names = {"pic10", "#u_9", "pic2", "Pic1", "#u_10", "pic02", "logo"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareNamesNatural(a.c_str(), b.c_str()) < 0;
    });
    const std::vector<std::string> expected = {"#u_10", "#u_9",  "logo", "Pic1",
                                               "pic2",  "pic02", "pic10"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace hsdsp
