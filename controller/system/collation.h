// Case-less comparison and the natural order of names, on texts in the controller character set.
#pragma once

#include <array>

namespace hsdsp {

// The collation fold: a..z and the controller set's 28 accented lower-case letters become their
// upper-case partners; every other code stays.
inline constexpr std::array<unsigned char, 256> kCollationFold = [] {
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    constexpr unsigned char kPairs[28][2] = {
        {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128},
        {136, 210}, {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146},
        {147, 226}, {148, 153}, {149, 227}, {150, 234}, {151, 235}, {155, 157}, {160, 181},
        {161, 214}, {162, 224}, {163, 233}, {164, 165}, {198, 199}, {228, 229}, {236, 237}};
    for (const auto& pair : kPairs)
        fold[pair[0]] = pair[1];
    return fold;
}();

// -1, 0 or 1 by folded unsigned bytes. A null text comes before every other, "" included.
int StrCompareCollate(const char* a, const char* b);

// True when both texts have the same length and are equal after folding; null reads as "".
bool StrEqualNoCase(const char* a, const char* b);

// True when the text begins with "#u_" or "#U_".
bool HasHashUPrefix(const char* text);

// -1, 0 or 1 in natural order: digit runs compare by value (an unsigned 32-bit number that wraps),
// equal values by their number of digits (7 before 07); names that both begin with "#u_", or
// whose rests after the same slash both do, compare by plain collation. A null text comes first.
int StrCompareNatural(const char* a, const char* b);

// The order handed to the sort of name lists.
int CompareNamesNatural(const char* a, const char* b);

}  // namespace hsdsp
