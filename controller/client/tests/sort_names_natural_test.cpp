/*
 * Checks the order SortNamesNatural gives a list, by way of a helper that sorts an HArray in place
 * and copies it into standard strings for comparison.
 */
#include "controller/client/sort_names_natural.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsdsp {
namespace {

std::vector<std::string> Sorted(const std::vector<const char*>& names) {
    HArray<AString> list;
    for (const char* name : names) {
        list.Append(AString(name));
    }
    SortNamesNatural(list);
    std::vector<std::string> out;
    for (const AString& name : list.Elements()) {
        out.emplace_back(name.GetText());
    }
    return out;
}

TEST(SortNamesNaturalTest, SortsDigitRunsByValueAndLettersWithoutCase) {
    EXPECT_EQ(Sorted({"pic10", "Pic9", "abd", "pic2", "ABC", "pic1", "b"}),
              (std::vector<std::string>{"ABC", "abd", "b", "pic1", "pic2", "Pic9", "pic10"}));
    // Equal values are ordered by leading zeros, so "7" precedes "07"; both precede "100", since 7
    // < 100.
    EXPECT_EQ(Sorted({"x", "", "07", "7", "100"}),
              (std::vector<std::string>{"", "7", "07", "100", "x"}));
    EXPECT_TRUE(Sorted({}).empty());
}

}  // namespace
}  // namespace hsdsp
