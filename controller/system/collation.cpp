/*
 * Orders and matches texts by passing each byte through kCollationFold before comparing. The
 * natural order walks two names in step, reads digit runs as numbers, and hands the rest to the
 * plain collation once both sides show the "#u_" prefix. Neither walk is given a length: each
 * stops at the first difference or at the 0 byte both texts share, so the texts must be
 * 0-terminated.
 */
#include "controller/system/collation.h"

#include <cstdint>

namespace hsdsp {
namespace {

unsigned char Folded(const char* text, std::size_t i) {
    return kCollationFold[static_cast<unsigned char>(text[i])];
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Reads the digit run at text[i], leaving i after it: its value (wrapping past 2^32 - 1) and
// its number of digits.
struct DigitRun {
    std::uint32_t value = 0;
    std::size_t digits = 0;
};

DigitRun ReadDigitRun(const char* text, std::size_t& i) {
    DigitRun run;
    while (IsDigit(Folded(text, i))) {
        run.value = run.value * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++run.digits;
        ++i;
    }
    return run;
}

}  // namespace

int StrCompareCollate(const char* a, const char* b) {
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    for (std::size_t i = 0;; ++i) {
        const unsigned char ca = Folded(a, i);
        const unsigned char cb = Folded(b, i);
        // The terminator folds to 0 and no other byte does, so a text that is a prefix of the
        // other comes first: "AB" before "abc".
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

bool StrEqualNoCase(const char* a, const char* b) {
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (std::size_t i = 0;; ++i) {
        if (Folded(a, i) != Folded(b, i))
            return false;
        if (a[i] == 0)
            return true;
    }
}

bool HasHashUPrefix(const char* text) {
    return text && text[0] == '#' && (text[1] == 'u' || text[1] == 'U') && text[2] == '_';
}

int StrCompareNatural(const char* a, const char* b) {
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return 1;
    if (HasHashUPrefix(a) && HasHashUPrefix(b))
        return StrCompareCollate(a, b);
    std::size_t i = 0;
    std::size_t j = 0;
    for (;; ++i, ++j) {
        unsigned char ca = Folded(a, i);
        unsigned char cb = Folded(b, j);
        if (IsDigit(ca) && IsDigit(cb)) {
            const DigitRun ra = ReadDigitRun(a, i);
            const DigitRun rb = ReadDigitRun(b, j);
            if (ra.value != rb.value)
                return ra.value < rb.value ? -1 : 1;
            if (ra.digits != rb.digits)
                return ra.digits < rb.digits ? -1 : 1;
            // Both runs have equal length here, so i and j are still in step. They now stand on
            // the first byte after the digits, perhaps the terminator, which has to be compared
            // before the loop steps on.
            ca = Folded(a, i);
            cb = Folded(b, j);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if ((ca == '\\' || ca == '/') && HasHashUPrefix(a + i + 1) && HasHashUPrefix(b + j + 1))
            return StrCompareCollate(a + i + 1, b + j + 1);
        if (ca == 0)
            return 0;
    }
}

int CompareNamesNatural(const char* a, const char* b) {
    return StrCompareNatural(a, b);
}

}  // namespace hsdsp
