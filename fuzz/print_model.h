// The framework's formatted print written out again from its rules alone, as the vformat
// target's oracle: the main loop with its 255-character room, the flags, the fifteen letters,
// the integer field, the text fields with their cut mark, and the exponent, fixed and general
// forms in single and double precision. Where the rules leave a value to the implementation
// (a field of 256 characters or more, a subnormal scaled by 10^e, a fixed form whose integer
// part leaves 64 bits) the model says so and the output is compared only up to there.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "controller/system/format.h"

namespace qv::fuzz::print_model {

using hsdsp::FormatArg;
using hsdsp::FormatArgKind;

// The arguments in order; one that is missing or of another kind reads as null, 0 or 0.0.
struct Arguments {
    // A view, not a copy: the caller's arguments must outlive this object.
    std::span<const FormatArg> list;
    std::size_t next = 0;

    // Moves on even when the kind does not match. An integer met by %s reads as an empty text and
    // is gone for the next letter, so one mismatch does not shift the arguments after it.
    const FormatArg* take(FormatArgKind kind) {
        if (next >= list.size()) {
            return nullptr;
        }
        const FormatArg& a = list[next++];
        return a.kind == kind ? &a : nullptr;
    }
    std::string text() {
        const FormatArg* a = take(FormatArgKind::text);
        return a != nullptr && a->text != nullptr ? std::string(a->text) : std::string();
    }
    std::int32_t integer() {
        const FormatArg* a = take(FormatArgKind::integer);
        return a != nullptr ? a->integer : 0;
    }
    double real() {
        const FormatArg* a = take(FormatArgKind::real);
        return a != nullptr ? a->real : 0.0;
    }
};

inline std::string withoutLeadingSpaces(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

inline std::string trimmed(const std::string& s) {
    const std::string front = withoutLeadingSpaces(s);
    const std::size_t last = front.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : front.substr(0, last + 1);
}

inline std::string decimal(std::uint64_t v) {
    std::string digits;
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v != 0);
    return digits;
}

// The rules keep field widths below 256 without saying how a wider one is cut; the model
// leaves that to the implementation.
inline constexpr std::int64_t kWidestField = 255;

// w characters: the digits from the right, then the sign position, then spaces; digits that do
// not fit drop from the front, and the sign with them.
inline std::string integerField(bool negative, std::uint64_t magnitude, std::int64_t w) {
    if (w <= 0) {
        return {};
    }
    const std::string digits = decimal(magnitude);
    const auto width = static_cast<std::size_t>(w);
    // With equal lengths there is no place for the sign either. For -1234, a width of 5 gives
    // "-1234", 4 gives "1234" and 3 gives "234".
    if (digits.size() >= width) {
        return digits.substr(digits.size() - width);
    }
    // Cannot wrap below zero, since the digits are fewer than the width at this point.
    std::string field(width - digits.size() - 1, ' ');
    field.push_back(negative ? '-' : ' ');
    return field + digits;
}

inline std::uint32_t magnitude(std::int32_t v) {
    // The subtraction is done unsigned because negating the most negative int32_t would overflow;
    // this way it yields 2147483648.
    return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

// Gives the lowest digits, padded with zeros: hex(0x1234, 2) is "34". At most 8 digits may be
// asked for, as a larger count would shift by 32 bits or more.
inline std::string hex(std::uint32_t v, int digits) {
    std::string out;
    for (int i = digits - 1; i >= 0; --i) {
        out.push_back("0123456789ABCDEF"[(v >> (4 * i)) & 15]);
    }
    return out;
}

inline std::string grouped(std::int32_t v) {
    const std::string digits = decimal(magnitude(v));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in 1234567 a comma goes in with six and with three
        // left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return (v < 0 ? "-" : "") + out;
}

// The numbers of one precision: mantissa digits of the exponent form, its rounding term, its
// exponent digits, the most decimals of the fixed form and the general form's limits.
template <class T>
struct Precision;
template <>
struct Precision<float> {
    static constexpr int kMantissaDigits = 5;
    // Half a unit of the fifth decimal, the last one printed. The double version has the same
    // relation to its fourteenth decimal, so digits and term must change together.
    static constexpr float kRounding = 0.000005f;
    static constexpr int kExponentDigits = 2;
    static constexpr int kMostDecimals = 9;
    // This limit and kLarge belong to the exponent form themselves: generalForm compares with <=
    // and >=.
    static constexpr float kSmall = 0.000999999f;
    static constexpr float kLarge = 1000000.0f;
    static constexpr int kGeneralDigits = 6;
};
template <>
struct Precision<double> {
    static constexpr int kMantissaDigits = 14;
    static constexpr double kRounding = 0.000000000000005;
    static constexpr int kExponentDigits = 3;
    static constexpr int kMostDecimals = 19;
    static constexpr double kSmall = 0.000999999999999999;
    static constexpr double kLarge = 1e9;
    static constexpr int kGeneralDigits = 15;
};

template <class T>
T power10(int e) {
    // Multiplies in T itself. The powers asked for here, up to 10^9 in float and 10^19 in double,
    // are exact, so no rounding error builds up.
    T p = 1;
    for (int i = 0; i < e; ++i) {
        p *= 10;
    }
    return p;
}

template <class T>
std::optional<std::string> exponentForm(T x, int d) {
    using P = Precision<T>;
    // %e without the . flag passes 0 and so gets all the digits.
    if (d < 1 || d > P::kMantissaDigits) {
        d = P::kMantissaDigits;
    }
    // The space holds the sign position; print() drops it through withoutLeadingSpaces.
    std::string out(1, x < 0 ? '-' : ' ');
    if (x < 0) {
        x = -x;
    }
    if (x != 0 && x < (std::is_same_v<T, float> ? T(1e-30) : T(1e-290))) {
        return std::nullopt;  // 10^e alone would be subnormal
    }
    int e = x == 0 ? 0 : static_cast<int>(std::floor(std::log10(x)));
    T m = (x == 0 ? T(0) : x / std::pow(T(10), static_cast<T>(e))) + P::kRounding;
    // Adding the rounding term can carry into a second whole digit: 9.999996 becomes just over 10
    // and is printed as 1.00000E+01.
    if (m >= 10) {
        m = m / 10;
        e = e + 1;
    }
    const T whole = std::trunc(m);
    const T f = m - whole;
    std::string decimals;
    if constexpr (std::is_same_v<T, float>) {
        const auto five = static_cast<std::uint32_t>(f * 100000);
        // Six characters are the sign position and five digits. Cutting off the first and turning
        // spaces into zeros makes 42 into "00042".
        decimals = integerField(false, five, 6).substr(1);
        std::replace(decimals.begin(), decimals.end(), ' ', '0');
    } else {
        // The fourteen decimals are taken as nine and then five. Each part is padded separately,
        // since a zero at the front of the second part would otherwise be lost in the middle of
        // the number.
        const T nine = f * 1e9;
        const T high = std::trunc(nine);
        std::string a = decimal(static_cast<std::uint64_t>(high));
        std::string b = decimal(static_cast<std::uint64_t>((nine - high) * 100000));
        decimals = std::string(9 - std::min<std::size_t>(a.size(), 9), '0') + a +
                   std::string(5 - std::min<std::size_t>(b.size(), 5), '0') + b;
    }
    out += decimal(static_cast<std::uint64_t>(whole));
    out += '.';
    // Cuts without rounding again: the rounding term fits the full number of digits, so 1.2399
    // with two decimals prints 1.23.
    out += decimals.substr(0, static_cast<std::size_t>(d));
    out += 'E';
    out += e < 0 ? '-' : '+';
    std::string exponent = decimal(static_cast<std::uint64_t>(e < 0 ? -e : e));
    // Pads to a minimum: an exponent of 5 is written E+05 in single and E+005 in double precision.
    while (exponent.size() < static_cast<std::size_t>(P::kExponentDigits)) {
        exponent.insert(exponent.begin(), '0');
    }
    return out + exponent;
}

template <class T>
int digitsOfWhole(T x) {
    const T whole = std::fabs(std::trunc(x));
    // A value below 1 counts as one digit because its 0 is printed. The conversion needs a whole
    // part that fits 64 bits, which fixedForm checks before calling.
    return whole < 1 ? 1 : static_cast<int>(decimal(static_cast<std::uint64_t>(whole)).size());
}

template <class T>
T rounded(T x, int d) {
    // Moves x half a unit of its last decimal away from zero, so that the later cutting rounds:
    // 2.678 with d = 2 becomes 2.683 and prints as 2.68.
    const T half = T(0.5) / power10<T>(d);
    return x >= 0 ? x + half : x - half;
}

template <class T>
std::optional<std::string> fixedForm(T x, std::int64_t w, std::int64_t d, std::int32_t t) {
    using P = Precision<T>;
    d = std::clamp<std::int64_t>(d, 0, P::kMostDecimals);
    // Past 9.2e18 the whole part does not fit the integer field's 64 bits.
    if (std::fabs(x) >= T(9e18)) {
        return std::nullopt;
    }
    if (t > 0) {
        const auto room = [&](int k) {
            // What t characters leave for decimals after the whole digits, the point and, for a
            // negative x, the sign. 123.456 with t = 6 leaves 6 - 2 - 2 = 2 decimals, and "123.46"
            // has exactly six characters.
            const std::int64_t a = std::int64_t{t} - (x < 0 ? 3 : 2) - (k - 1);
            return std::max<std::int64_t>(a, 0);
        };
        const int k = digitsOfWhole(x);
        d = std::min(d, room(k));
        w = k;
        // Rounding may add a whole digit, and the decimals must then give way. 99.97 with t = 4
        // has room for one decimal, but rounds to 100.0, which is too long; a second pass leaves
        // none and prints "100".
        const int again = digitsOfWhole(rounded(x, static_cast<int>(d)));
        if (again > k) {
            d = std::min(d, room(again));
            w = again;
        }
    }
    x = rounded(x, static_cast<int>(d));
    // Checked again because rounding has changed x. The extra 1 in the width is the sign position.
    if (std::fabs(x) >= T(9e18) || w + 1 > kWidestField) {
        return std::nullopt;
    }
    const T whole = std::trunc(x);
    T f = x - whole;
    std::string out;
    // Truncation gives a zero here, and whole < 0 would not see the sign, so the minus is asked
    // for explicitly.
    if (f < 0 && whole == 0) {
        // Between -1 and 0: a minus sign directly before the digit 0, where there is one.
        out = w + 1 >= 1 ? integerField(true, 0, std::max<std::int64_t>(w + 1, 2)) : "";
    } else {
        out = integerField(whole < 0, static_cast<std::uint64_t>(std::fabs(whole)), w + 1);
    }
    if (f < 0) {
        f = -f;
    }
    if (d > 0) {
        out += '.';
        std::int64_t left = d;
        while (left > 0) {
            // A double's decimals go out in groups of at most nine, so 12 decimals are taken as 9
            // and 3. A float needs one group, as d is at most 9.
            const int c = std::is_same_v<T, float>
                              ? static_cast<int>(left)
                              : static_cast<int>(std::min<std::int64_t>(left, 9));
            const T v = f * power10<T>(c);
            const T digits = std::trunc(v);
            std::string chunk = decimal(static_cast<std::uint64_t>(digits));
            // Restores zeros at the front of a group: 0.05 with two decimals gives the number 5
            // and must print "05".
            out += std::string(static_cast<std::size_t>(c) - std::min<std::size_t>(chunk.size(), c),
                               '0') +
                   chunk;
            // Carries the rest over to the next group.
            f = v - digits;
            left -= c;
        }
    }
    return out;
}

template <class T>
std::optional<std::string> generalForm(T x, bool dot, std::int32_t t) {
    using P = Precision<T>;
    // The 10 for the width has no effect, since fixedForm works it out again when t is above 0;
    // the 10 for the decimals is an upper limit.
    if (dot && t > 0 && std::fabs(x) < T(1e11)) {
        return fixedForm(x, 10, 10, t);
    }
    const T a = std::fabs(x);
    // Zero is kept out because it would pass the <= test; it is printed as "0.0" further down.
    if (a != 0 && (a <= P::kSmall || a >= P::kLarge)) {
        return exponentForm(x, P::kMantissaDigits);
    }
    std::int64_t w = 1;
    std::int64_t d = 0;
    if (a != 0) {
        // The number of whole digits, 0 or negative below 1. For 123.456 in single precision k = 3
        // leaves three decimals; for 0.05, k = -1 gives seven, so the zeros after the point do not
        // use up significant digits.
        const int k = static_cast<int>(std::floor(std::log10(a))) + 1;
        d = std::clamp<std::int64_t>(P::kGeneralDigits - k, 0, P::kMostDecimals);
        w = std::max(k, 1);
    }
    std::optional<std::string> fixed = fixedForm(x, w, d, 0);
    if (!fixed) {
        return fixed;
    }
    std::string out = withoutLeadingSpaces(*fixed);
    if (d <= 0) {
        return out + ".0";
    }
    // Stops at the point at the latest, which is there because d is above 0. The next step puts
    // one 0 back after a bare point.
    while (out.back() == '0') {
        out.pop_back();
    }
    if (out.back() == '.') {
        out.push_back('0');
    }
    return out;
}

// The text a real conversion produces, before the copy drops its leading spaces; empty when
// the rules leave it to the implementation.
inline std::optional<std::string> realForm(char letter, bool dot, bool wide, Arguments& args) {
    // Arguments are taken in this order: the value, width and decimals for f, then the number for
    // the . flag. All are taken before the NaN and infinity tests, so a special value uses up as
    // many as an ordinary one and the next letter starts at the right place.
    const double value = args.real();
    std::int32_t width = 0;
    std::int32_t decimals = 0;
    if (letter == 'f') {
        width = args.integer();
        decimals = args.integer();
    }
    const std::int32_t extra = dot ? args.integer() : 0;
    if (std::isnan(value)) {
        return "NaN";
    }
    // Without the ^ flag a finite double beyond the float range counts as infinite too, which also
    // keeps the cast below within range.
    if (std::isinf(value) || (!wide && std::fabs(value) > std::numeric_limits<float>::max())) {
        return value < 0 ? "-Inf" : "Inf";
    }
    const auto form = [&](auto x) -> std::optional<std::string> {
        switch (letter) {
            case 'e':
                return exponentForm(x, extra);
            case 'f':
                return fixedForm(x, width, decimals, extra);
            default:
                return generalForm(x, dot, extra);
        }
    };
    return wide ? form(value) : form(static_cast<float>(value));
}

// Fields are built only this far: no more than 255 characters of them can be written.
inline constexpr std::size_t kLongestField = 1024;

struct Printed {
    std::string text;
    // The text is the whole output; otherwise only its start is known.
    bool whole = true;
};

// What the print leaves in a buffer that held `held`.
inline Printed print(const std::string& format, const std::string& held,
                     std::span<const FormatArg> list) {
    Printed out{held.substr(0, hsdsp::kFormatTextLimit)};
    std::string& text = out.text;
    Arguments args{list};
    // Cannot wrap, because the held text was cut to the limit first. With a limit of 255 and 200
    // characters held, 55 are left.
    std::size_t room = hsdsp::kFormatTextLimit - text.size();
    // Writes as much of s as there is room for; answers how much.
    const auto write = [&](const std::string& s) {
        const std::size_t n = std::min(room, s.size());
        text.append(s, 0, n);
        room -= n;
        return n;
    };
    // Overwrites the last character just written, so the mark costs no room. When nothing was
    // written, that character would belong to earlier output, or not exist at all.
    const auto mark = [&](std::size_t written) {
        if (written > 0) {
            text.back() = static_cast<char>(0xFA);
        }
    };
    std::size_t p = 0;
    // The format ends at its first 0, as a C text does.
    const std::string f = format.substr(0, format.find('\0'));
    // Once the room is used up the rest of the format is not looked at, and its arguments are not
    // taken.
    while (room > 0) {
        if (p >= f.size()) {
            break;
        }
        const char c = f[p++];
        if (c != '%') {
            write(std::string(1, c));
            continue;
        }
        bool dot = false, zero = false, wide = false;
        // Flags may come in any order and may repeat. Only i looks at 0 and only e, f and u look
        // at ^; the others ignore them.
        while (p < f.size() && (f[p] == '.' || f[p] == '0' || f[p] == '^')) {
            dot = dot || f[p] == '.';
            zero = zero || f[p] == '0';
            wide = wide || f[p] == '^';
            ++p;
        }
        if (p >= f.size()) {
            break;
        }
        const char given = f[p++];
        // Capital letters act like small ones, while the default case writes the character as it
        // was given.
        const char letter = given >= 'A' && given <= 'Z' ? static_cast<char>(given + 32) : given;
        const std::size_t roomBefore = room;
        switch (letter) {
            case 's':
                write(args.text());
                break;
            case 'n':
                write(trimmed(args.text()));
                break;
            case 'm': {
                const std::string s = args.text();
                const std::int32_t most = args.integer();
                const std::size_t limit = most > 0 ? static_cast<std::size_t>(most) : 0;
                const std::size_t n = write(s.substr(0, limit));
                // Marks a text shortened by the limit or by the room left, since n is what was
                // really written.
                if (dot && n < s.size() && most > 0 && roomBefore > 0) {
                    mark(n);
                }
                break;
            }
            case 'l': {
                const std::string s = withoutLeadingSpaces(args.text());
                const std::int32_t w = args.integer();
                const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : 0;
                std::string field = s.substr(0, width);
                // Pads a short text on the right. The cap bounds the memory a huge width could ask
                // for and does not change what can be written.
                field.resize(std::min(width, kLongestField), ' ');
                const std::size_t n = write(field);
                // Stricter than the other text fields: the mark needs the whole field written and
                // room left after it. "abcdef" in a width of 4 becomes "abc" and the mark.
                if (dot && s.size() > width && n == width && room > 0) {
                    mark(n);
                }
                break;
            }
            case 'r':
            case 'c': {
                const std::string s = trimmed(args.text());
                const std::int32_t w = args.integer();
                const std::size_t width = w > 0 ? static_cast<std::size_t>(w) : 0;
                std::string field;
                if (letter == 'r') {
                    field = s.size() <= width
                                ? std::string(std::min(width - s.size(), kLongestField), ' ') + s
                                : s.substr(0, width);
                } else {
                    // Half of the spare width, rounded down, so an odd space goes to the right:
                    // "ab" in 5 becomes one space, "ab" and two spaces.
                    const std::size_t lead = s.size() < width ? (width - s.size()) / 2 : 0;
                    field =
                        std::string(std::min(lead, kLongestField), ' ') + s.substr(0, width - lead);
                    field.resize(std::min(width, kLongestField), ' ');
                }
                const std::size_t n = write(field);
                if (dot && s.size() > width && roomBefore > 0) {
                    mark(n);
                }
                break;
            }
            case 'd': {
                const std::int32_t v = args.integer();
                // Eleven characters hold the sign and ten digits, enough for -2147483648.
                write(withoutLeadingSpaces(integerField(v < 0, magnitude(v), 11)));
                break;
            }
            case 'i': {
                const std::int32_t v = args.integer();
                const std::int32_t w = args.integer();
                if (w > kWidestField) {
                    out.whole = false;
                    return out;
                }
                std::string field = integerField(v < 0, magnitude(v), w);
                // Filling stops at the first character that is not a space, so the sign stays next
                // to the digits: with a width of 6, 42 becomes "000042" and -42 becomes "000-42".
                if (zero) {
                    for (char& ch : field) {
                        if (ch != ' ') {
                            break;
                        }
                        ch = '0';
                    }
                }
                write(field);
                break;
            }
            case 'k':
                write(grouped(args.integer()));
                break;
            case 'h':
                write(hex(static_cast<std::uint32_t>(args.integer()), 8));
                break;
            case 'p': {
                // The value is taken in a statement of its own so that it is read before the
                // number of digits.
                const auto v = static_cast<std::uint32_t>(args.integer());
                write(hex(v, std::clamp(args.integer(), 1, 8)));
                break;
            }
            case 'x':
                // Writes the character with this code, not a number. A code of 0, also the result
                // of a missing argument, is written like any other.
                write(std::string(1, static_cast<char>(args.integer() & 0xFF)));
                break;
            case 'e':
            case 'f':
            case 'u': {
                const std::optional<std::string> form = realForm(letter, dot, wide, args);
                // The text so far is still exact, so it is returned as a known start, without what
                // this conversion would add.
                if (!form) {
                    out.whole = false;
                    return out;
                }
                write(withoutLeadingSpaces(*form));
                break;
            }
            default:
                write(std::string(1, given));
                break;
        }
    }
    return out;
}

}  // namespace qv::fuzz::print_model
