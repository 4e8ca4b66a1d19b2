/*
 * Appends formatted text to a caller's buffer, driven by a format whose directives begin with '%'.
 * Format finds the end of the text already there, walks the format and hands each directive to the
 * text, integer or floating-point branch, which pulls its arguments in order from an ArgSource
 * backed by a va_list or an array. Characters reach the buffer through Output, which counts the
 * remaining room and drops what does not fit. Floating-point forms are first built in a WorkArea,
 * so blanks and trailing zeros can go before the copy. Widths and decimals come from the
 * arguments, not from the format.
 */
#include "controller/system/format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace hsdsp {
namespace format_detail {

void FormatArgumentsDoNotMatchTheFormat() {}

}  // namespace format_detail

namespace {

// The controller character set's ellipsis: marks a text field that was cut.
constexpr char kCutMark = static_cast<char>(0xFA);

constexpr std::string_view kNotANumber = "NaN";
constexpr std::string_view kInfinity = "Inf";
constexpr std::string_view kNegativeInfinity = "-Inf";
// A fixed form whose integer part does not fit 64 bits.
constexpr std::string_view kOverflow = "Overflow";

// Hands out the arguments strictly in call order, so the order in which the forms read value,
// width and decimals is part of the format's contract. The protected destructor keeps a source
// from being deleted through this base.
class ArgSource {
  public:
    virtual const char* Text() = 0;
    virtual std::int32_t Integer() = 0;
    virtual double Real() = 0;

  protected:
    ~ArgSource() = default;
};

class VaListArgs final : public ArgSource {
  public:
    // Works on its own copy, so the caller's list is not advanced and stays the caller's to end.
    // The destructor ends the copy, which is why the class cannot be copied itself.
    explicit VaListArgs(std::va_list args) { va_copy(args_, args); }
    VaListArgs(const VaListArgs&) = delete;
    VaListArgs& operator=(const VaListArgs&) = delete;
    ~VaListArgs() { va_end(args_); }

    // va_arg cannot check types: the directive has to match what was passed, after the usual
    // promotions of char and short to int and of float to double.
    const char* Text() override { return va_arg(args_, const char*); }
    std::int32_t Integer() override { return va_arg(args_, int); }
    double Real() override { return va_arg(args_, double); }

  private:
    std::va_list args_;
};

class ArrayArgs final : public ArgSource {
  public:
    explicit ArrayArgs(std::span<const FormatArg> args) : args_(args) {}

    const char* Text() override {
        const FormatArg* arg = Next(FormatArgKind::text);
        return arg ? arg->text : nullptr;
    }
    std::int32_t Integer() override {
        const FormatArg* arg = Next(FormatArgKind::integer);
        return arg ? arg->integer : 0;
    }
    double Real() override {
        const FormatArg* arg = Next(FormatArgKind::real);
        return arg ? arg->real : 0.0;
    }

  private:
    // An argument of the wrong kind is used up all the same, so later directives keep their own
    // arguments. The caller then sees null and falls back to a null text, 0 or 0.0, as it does
    // when the arguments run out.
    const FormatArg* Next(FormatArgKind kind) {
        if (next_ >= args_.size())
            return nullptr;
        const FormatArg& arg = args_[next_++];
        return arg.kind == kind ? &arg : nullptr;
    }

    std::span<const FormatArg> args_;
    std::size_t next_ = 0;
};

// The caller's buffer from its current end: every character costs one unit of room.
class Output {
  public:
    // length must not exceed kFormatTextLimit, or the unsigned room would wrap to a huge value.
    Output(char* buffer, std::size_t length)
        : buffer_(buffer), pos_(length), room_(kFormatTextLimit - length) {}

    bool Put(char c) {
        if (room_ == 0)
            return false;
        buffer_[pos_++] = c;
        --room_;
        return true;
    }
    // Writes count copies of c, as far as the room goes.
    void Repeat(char c, std::int64_t count) {
        // Stops with the first refused character, so an enormous width costs no more steps than
        // there is room.
        for (; count > 0 && Put(c); --count) {
        }
    }
    void Write(std::string_view text) {
        for (char c : text)
            if (!Put(c))
                return;
    }
    std::size_t room() const { return room_; }
    std::size_t position() const { return pos_; }
    // Replaces the last character written since start by the cut mark.
    void MarkCut(std::size_t start) {
        // A field that wrote nothing has no character to replace; without this test the mark would
        // overwrite the text before the field.
        if (pos_ > start)
            buffer_[pos_ - 1] = kCutMark;
    }
    // pos_ can be kFormatTextLimit itself, so the buffer needs one byte more than the limit.
    void Terminate() { buffer_[pos_] = 0; }

  private:
    char* buffer_;
    std::size_t pos_;
    std::size_t room_;
};

// A small fixed work area for the number forms. Its forms never exceed it; should one, the
// excess is dropped rather than written past the end.
class WorkArea {
  public:
    void Put(char c) {
        if (size_ < sizeof(text_))
            text_[size_++] = c;
    }
    void Repeat(char c, std::int64_t count) {
        for (; count > 0 && size_ < sizeof(text_); --count)
            Put(c);
    }
    void Write(std::string_view text) {
        for (char c : text)
            Put(c);
    }
    std::string_view view() const { return {text_, size_}; }
    // The text without its leading spaces, as the number forms are copied out.
    std::string_view Trimmed() const {
        std::string_view v = view();
        // With nothing but spaces the search gives npos; the minimum turns that into the whole
        // length, leaving an empty view.
        v.remove_prefix(std::min(v.find_first_not_of(' '), v.size()));
        return v;
    }
    void RemoveTrailing(char c) {
        while (size_ > 0 && text_[size_ - 1] == c)
            --size_;
    }
    char Last() const { return size_ ? text_[size_ - 1] : 0; }

  private:
    // The longest fixed form has a sign, 19 integer digits, the point and 19 decimals: 40
    // characters.
    char text_[64];
    std::size_t size_ = 0;
};

std::string_view Trim(const char* text, bool trailing) {
    std::string_view v = text ? std::string_view(text) : std::string_view();
    v.remove_prefix(std::min(v.find_first_not_of(' '), v.size()));
    if (trailing)
        v.remove_suffix(v.size() - (v.find_last_not_of(' ') + 1));
    return v;
}

// Decimal digits of a magnitude, most significant first.
struct Digits {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits. The do loop below
    // runs at least once, so zero gives "0" and count is never 0.
    char text[20];
    int count = 0;

    explicit Digits(std::uint64_t magnitude) {
        char reversed[20];
        do {
            reversed[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        for (int k = 0; k < count; ++k)
            text[k] = reversed[count - 1 - k];
    }
    std::string_view view() const { return {text, static_cast<std::size_t>(count)}; }
};

// The integer field of width characters, filled from the right: the digits, one sign position
// ('-' or a space), then padding. Digits that do not fit drop from the left, the sign with them.
// Without keepPadding the padding (and a blank sign position) is left out, as the forms that are
// copied without leading spaces need.
template <class Sink>
void IntegerField(Sink& sink, bool negative, std::uint64_t magnitude, std::int64_t width, char pad,
                  bool keepPadding) {
    if (width <= 0)
        return;
    const Digits digits(magnitude);
    // With no place left over for a sign, the rightmost digits win: 12345 in width 3 gives "345",
    // and -42 in width 2 gives "42".
    if (width <= digits.count) {
        for (char c : digits.view().substr(static_cast<std::size_t>(digits.count - width)))
            sink.Put(c);
        return;
    }
    // Padding goes before the sign, even when it is '0': -42 in width 5 gives two zeros, then
    // "-42", that is "00-42", while 42 gives "00042".
    if (keepPadding)
        sink.Repeat(pad, width - digits.count - 1);
    if (negative)
        sink.Put('-');
    else if (keepPadding)
        sink.Put(pad);
    for (char c : digits.view())
        sink.Put(c);
}

// Negates in unsigned arithmetic because the lowest value has no positive partner in 32 signed
// bits; it yields 2147483648.
std::uint32_t Magnitude(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - bits : bits;
}

void Hex(Output& out, std::uint32_t value, int digits) {
    // Takes the lowest digits only, highest first: 0x1234 with two digits gives "34".
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int k = digits - 1; k >= 0; --k)
        out.Put(kHex[(value >> (4 * k)) & 0xF]);
}

void Grouped(Output& out, std::int32_t value) {
    WorkArea area;
    if (value < 0)
        area.Put('-');
    const Digits digits(Magnitude(value));
    for (int k = 0; k < digits.count; ++k) {
        // A comma goes wherever a multiple of three digits is left: 1234567 gets one before the 2
        // (six left) and one before the 5 (three left). The k > 0 test keeps 123456 from starting
        // with a comma.
        if (k > 0 && (digits.count - k) % 3 == 0)
            area.Put(',');
        area.Put(digits.text[k]);
    }
    out.Write(area.view());
}

// The floating-point forms in one precision: float without the ^ flag, double with it.
template <class T>
struct Precision;

template <>
struct Precision<float> {
    static constexpr int kExponentDigits = 2;
    static constexpr int kMantissaDigits = 5;
    static constexpr int kMaxDecimals = 9;
    // Half a unit of the last mantissa digit: five digits have a unit of 0.00001. A change to
    // kMantissaDigits has to change this value too.
    static constexpr float kRounding = 0.000005f;
    static constexpr float kSmall = 0.000999999f;
    static constexpr float kLarge = 1000000.0f;
    static constexpr int kGeneralDigits = 6;
    // Indexed by a number of decimals, so the table must reach kMaxDecimals.
    static constexpr float kPowers[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f,
                                          1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
};

template <>
struct Precision<double> {
    static constexpr int kExponentDigits = 3;
    static constexpr int kMantissaDigits = 14;
    static constexpr int kMaxDecimals = 19;
    static constexpr double kRounding = 0.000000000000005;
    static constexpr double kSmall = 0.000999999999999999;
    static constexpr double kLarge = 1e9;
    static constexpr int kGeneralDigits = 15;
    static constexpr double kPowers[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                           1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                           1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
};

// Appends the c digits of trunc(v), leading zeros kept; v lies in [0, 10^c).
template <class T>
void FixedDigits(WorkArea& area, T v, int c) {
    // A product that rounds up to 10^c would print one digit too many; the cap turns 100000 with c
    // = 5 into 99999. A shorter value gets zeros in front: 42.7 gives "00042".
    const auto limit = static_cast<std::uint64_t>(Precision<T>::kPowers[c]) - 1;
    const std::uint64_t n = std::min(static_cast<std::uint64_t>(std::max(v, T(0))), limit);
    const Digits digits(n);
    for (int k = digits.count; k < c; ++k)
        area.Put('0');
    area.Write(digits.view());
}

template <class T>
int FloorLog10(T value) {
    return static_cast<int>(std::floor(std::log10(value)));
}

template <class T>
T PowerOfTen(int e) {
    return std::pow(T(10), static_cast<T>(e));
}

// value / 10^e; where 10^e alone would be subnormal the division goes in two steps.
template <class T>
T Scale(T value, int e) {
    // For a float, e = -40 gives value * 10^32 / 10^-8: both powers are normal numbers, while
    // 10^-40 would have lost digits.
    constexpr int kStep = 32;
    if (e < std::numeric_limits<T>::min_exponent10)
        return value * PowerOfTen<T>(kStep) / PowerOfTen<T>(e + kStep);
    return value / PowerOfTen<T>(e);
}

template <class T>
void ExponentForm(WorkArea& area, T x, int d) {
    using P = Precision<T>;
    // Zero or an out-of-range count means the full mantissa.
    if (d < 1 || d > P::kMantissaDigits)
        d = P::kMantissaDigits;
    area.Put(x < 0 ? '-' : ' ');
    if (x < 0)
        x = -x;
    int e = x == 0 ? 0 : FloorLog10(x);
    // Rounding happens at the last digit of the full mantissa, whatever d is. The digits after d
    // are later cut, not rounded: the float 1.99999 with d = 2 gives "1.99E+00".
    T m = (x == 0 ? T(0) : Scale(x, e)) + P::kRounding;
    // Rounding can carry into a second integer digit: an m of 9.999998 becomes 10.000003, so it is
    // brought back to 1.0000003 with the exponent one higher.
    if (m >= 10) {
        m = m / 10;
        e = e + 1;
    }
    const int lead = std::clamp(static_cast<int>(m), 0, 9);
    area.Put(static_cast<char>('0' + lead));
    area.Put('.');
    WorkArea mantissa;
    const T f = m - std::trunc(m);
    if constexpr (std::is_same_v<T, float>) {
        FixedDigits(mantissa, f * 100000, 5);
    } else {
        // The 14 digits are made in two pieces, nine and then five, the second from the fraction
        // that the first piece left behind.
        const T high = f * 1e9;
        FixedDigits(mantissa, high, 9);
        FixedDigits(mantissa, (high - std::trunc(high)) * 100000, 5);
    }
    area.Write(mantissa.view().substr(0, static_cast<std::size_t>(d)));
    area.Put('E');
    area.Put(e < 0 ? '-' : '+');
    WorkArea exponent;
    FixedDigits(exponent, static_cast<T>(e < 0 ? -e : e), P::kExponentDigits);
    area.Write(exponent.view());
}

template <class T>
int IntegerDigitCount(T x) {
    // The conversion is defined only for values that FitsInteger accepts, so callers test that
    // first. A value below 1 counts as one digit, its "0".
    return Digits(static_cast<std::uint64_t>(std::fabs(std::trunc(x)))).count;
}

template <class T>
T RoundAt(T x, int d) {
    // Adds half a unit of the last kept digit, away from zero; the caller then truncates. With d =
    // 0, 2.5 becomes 3.0 and -2.5 becomes -3.0.
    const T half = T(0.5) / Precision<T>::kPowers[d];
    return x >= 0 ? x + half : x - half;
}

template <class T>
bool FitsInteger(T x) {
    // The bound is 2^63, which both precisions hold exactly. The strict comparison also refuses
    // -2^63 and NaN, so the later conversion to a 64-bit integer is always defined.
    return std::fabs(x) < T(9223372036854775808.0);
}

// The fixed form; false when the integer part does not fit 64 bits.
template <class T>
bool FixedForm(WorkArea& area, T x, std::int64_t w, int d, std::int32_t t) {
    using P = Precision<T>;
    d = std::clamp(d, 0, P::kMaxDecimals);
    if (!FitsInteger(x))
        return false;
    // A positive t is the total length aimed at and overrides w. For 123.456 and t = 8, room(3) is
    // 8 - 2 - 2 = 4 decimals, giving "123.4560"; for -123.456 the sign takes one more, giving
    // "-123.456".
    if (t > 0) {
        const auto room = [&](int k) {
            return std::max<std::int64_t>(0, std::int64_t{t} - (x < 0 ? 3 : 2) - (k - 1));
        };
        const int k = IntegerDigitCount(x);
        d = static_cast<int>(std::min<std::int64_t>(d, room(k)));
        w = k;
        const T probe = RoundAt(x, d);
        if (!FitsInteger(probe))
            return false;
        const int rounded = IntegerDigitCount(probe);
        // Rounding may lengthen the integer part, which must be paid for with a decimal. 9.96 with
        // t = 3 first gets one decimal, but the probe 10.01 has two integer digits, so d drops to
        // 0 and the result is "10".
        if (rounded > k) {
            d = static_cast<int>(std::min<std::int64_t>(d, room(rounded)));
            w = rounded;
        }
    }
    x = RoundAt(x, d);
    if (!FitsInteger(x))
        return false;
    const T whole = std::trunc(x);
    const auto i = static_cast<std::int64_t>(whole);
    T f = x - whole;
    const std::uint64_t magnitude =
        i < 0 ? 0u - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    // Between -1 and 0 the integer part is 0 and carries no sign of its own.
    const bool negativeZero = f < 0 && i == 0;
    // One position beyond the digits is for the sign. The sum is 64-bit, so the largest width an
    // argument can give does not overflow.
    std::int64_t width = w + 1;
    // A width of 1 would hold the 0 alone and lose the sign; two places let -0.5 keep its "-0".
    if (negativeZero && width >= 1)
        width = std::max<std::int64_t>(width, 2);
    IntegerField(area, i < 0 || negativeZero, magnitude, width, ' ', false);
    if (f < 0)
        f = -f;
    if (d > 0) {
        area.Put('.');
        if constexpr (std::is_same_v<T, float>) {
            FixedDigits(area, f * P::kPowers[d], d);
        } else {
            // Takes up to nine decimals a round and carries the remaining fraction on: d = 12
            // gives a piece of nine and a piece of three.
            for (int left = d; left > 0;) {
                const int c = std::min(left, 9);
                const T v = f * P::kPowers[c];
                FixedDigits(area, v, c);
                f = v - std::trunc(v);
                left -= c;
            }
        }
    }
    return true;
}

template <class T>
bool GeneralForm(WorkArea& area, T x, bool dot, std::int32_t t) {
    using P = Precision<T>;
    // The w given here has no effect, since a positive t makes FixedForm work out its own.
    if (dot && t > 0 && std::fabs(x) < T(1e11))
        return FixedForm(area, x, 10, 10, t);
    const T a = std::fabs(x);
    if (a != 0 && (a <= P::kSmall || a >= P::kLarge)) {
        ExponentForm(area, x, P::kMantissaDigits);
        return true;
    }
    int w = 1;
    int d = 0;
    if (a != 0) {
        // k is the number of integer digits, and the decimals fill up the significant digits: the
        // float 12.5 has k = 2 and d = 4, prints as "12.5000" and is trimmed below to "12.5".
        const int k = FloorLog10(a) + 1;
        d = std::clamp(P::kGeneralDigits - k, 0, P::kMaxDecimals);
        w = std::max(k, 1);
    }
    if (!FixedForm(area, x, w, d, 0))
        return false;
    // Without decimals there is no point in the text, and removing zeros would eat into the
    // integer part: 100000 must become "100000.0".
    if (d <= 0) {
        area.Write(".0");
    } else {
        area.RemoveTrailing('0');
        // A whole number loses all its decimals, so one zero goes back: "3." becomes "3.0".
        if (area.Last() == '.')
            area.Put('0');
    }
    return true;
}

// E, F and U: the value as given (^) or first brought to single precision.
void FloatForm(Output& out, char letter, bool dot, bool wide, ArgSource& args) {
    const double value = args.Real();
    std::int32_t width = 0;
    std::int32_t decimals = 0;
    if (letter == 'f') {
        width = args.Integer();
        decimals = args.Integer();
    }
    // Every argument of the directive is read before the early returns for NaN and infinity;
    // otherwise the next directive would pick up this one's width or decimals.
    const std::int32_t extra = dot ? args.Integer() : 0;

    // Tested before the conversion to float, whose range the value may exceed; such a value prints
    // as an infinity.
    const bool tooLargeForFloat = !wide && std::fabs(value) > std::numeric_limits<float>::max();
    if (std::isnan(value)) {
        out.Write(kNotANumber);
        return;
    }
    if (std::isinf(value) || tooLargeForFloat) {
        out.Write(value < 0 ? kNegativeInfinity : kInfinity);
        return;
    }
    WorkArea area;
    const auto form = [&](auto x) {
        switch (letter) {
            case 'e':
                ExponentForm(area, x, dot ? extra : 0);
                return true;
            case 'f':
                return FixedForm(area, x, width, decimals, extra);
            default:
                return GeneralForm(area, x, dot, extra);
        }
    };
    const bool fits = wide ? form(value) : form(static_cast<float>(value));
    out.Write(fits ? area.Trimmed() : kOverflow);
}

void TextForm(Output& out, char letter, bool dot, ArgSource& args) {
    const char* text = args.Text();
    // Both are noted before anything is written: the cut mark may only replace a character of this
    // field, and a field that found the buffer full leaves the text before it alone.
    const std::size_t start = out.position();
    const bool hadRoom = out.room() > 0;
    switch (letter) {
        case 's':
            out.Write(text ? std::string_view(text) : std::string_view());
            return;
        case 'n':
            out.Write(Trim(text, true));
            return;
        case 'm': {
            const std::int32_t maximum = args.Integer();
            const std::string_view v = text ? std::string_view(text) : std::string_view();
            std::size_t n = 0;
            // Compared as signed 64-bit numbers, so a negative maximum writes nothing. With the
            // dot flag, "abcdef" and a maximum of 4 give "abc" and the mark.
            while (n < v.size() && std::int64_t(n) < maximum && out.Put(v[n]))
                ++n;
            if (dot && n < v.size() && maximum > 0 && hadRoom)
                out.MarkCut(start);
            return;
        }
        case 'l': {
            const std::int32_t width = args.Integer();
            // Only leading spaces go; trailing ones count as text and take up width.
            const std::string_view v = Trim(text, false);
            std::size_t n = 0;
            while (n < v.size() && std::int64_t(n) < width && out.Put(v[n]))
                ++n;
            if (n == v.size())
                out.Repeat(' ', std::int64_t{width} - std::int64_t(n));
            else if (dot && std::int64_t(n) == width && out.room() > 0)
                out.MarkCut(start);
            return;
        }
        default: {  // 'r' and 'c'
            const std::int64_t width = args.Integer();
            const std::string_view v = Trim(text, true);
            const auto length = static_cast<std::int64_t>(v.size());
            // When centring, an odd space goes to the right: "ab" in width 7 gets two spaces
            // before and three after. With 'r' all five go before.
            const std::int64_t before =
                length < width ? (letter == 'r' ? width - length : (width - length) / 2) : 0;
            out.Repeat(' ', before);
            // A text longer than the width is cut at its right end, also for 'r'; a negative width
            // shows nothing.
            const std::int64_t shown = std::clamp<std::int64_t>(width - before, 0, length);
            out.Write(v.substr(0, static_cast<std::size_t>(shown)));
            out.Repeat(' ', width - before - shown);
            if (dot && length > width && hadRoom)
                out.MarkCut(start);
            return;
        }
    }
}

void IntegerForm(Output& out, char letter, bool zero, ArgSource& args) {
    const std::int32_t value = args.Integer();
    switch (letter) {
        case 'd': {
            WorkArea area;
            // Eleven places hold a sign and ten digits, enough for -2147483648.
            IntegerField(area, value < 0, Magnitude(value), 11, ' ', false);
            out.Write(area.view());
            return;
        }
        case 'i':
            IntegerField(out, value < 0, Magnitude(value), args.Integer(), zero ? '0' : ' ', true);
            return;
        case 'k':
            Grouped(out, value);
            return;
        case 'h':
            Hex(out, static_cast<std::uint32_t>(value), 8);
            return;
        case 'p':
            // A 32-bit value has eight hexadecimal digits; a larger count would shift by 32 bits
            // or more, which is undefined.
            Hex(out, static_cast<std::uint32_t>(value), std::clamp(args.Integer(), 1, 8));
            return;
        default:  // 'x'
            out.Put(static_cast<char>(value & 0xFF));
            return;
    }
}

void Format(const char* format, char* buffer, ArgSource& args) {
    if (!format || !buffer)
        return;
    // The text already there ends at its first 0 byte; a buffer without one counts as full.
    const void* end = std::memchr(buffer, 0, kFormatTextLimit);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : kFormatTextLimit;
    Output out(buffer, length);
    const char* p = format;
    while (out.room() > 0) {
        // The 0 that ends the format is copied like any character and so ends the output. If the
        // room runs out first, Terminate does it after the loop.
        const char c = *p++;
        if (c != '%') {
            out.Put(c);
            if (c == 0)
                return;
            continue;
        }
        bool dot = false;
        bool zero = false;
        bool wide = false;
        // Flags may come in any order and be repeated; one that the directive does not use is
        // ignored.
        for (;; ++p) {
            if (*p == '.')
                dot = true;
            else if (*p == '0')
                zero = true;
            else if (*p == '^')
                wide = true;
            else
                break;
        }
        const char directive = *p++;
        // A '%' at the very end: p is already past the terminator, so the loop must not read on.
        if (directive == 0)
            break;
        // Sets the bit that separates upper from lower case, so 'D' and 'd' are the same
        // directive.
        const char letter = static_cast<char>(directive | 0x20);
        switch (letter) {
            case 's':
            case 'n':
            case 'm':
            case 'l':
            case 'r':
            case 'c':
                TextForm(out, letter, dot, args);
                break;
            case 'd':
            case 'i':
            case 'k':
            case 'h':
            case 'p':
            case 'x':
                IntegerForm(out, letter, zero, args);
                break;
            case 'e':
            case 'f':
            case 'u':
                FloatForm(out, letter, dot, wide, args);
                break;
            default:
                // An unknown directive is written as it stands and takes no argument, which is how
                // "%%" gives one '%'.
                out.Put(directive);
                break;
        }
    }
    out.Terminate();
}

}  // namespace

// Appends, so the buffer must already hold a 0-terminated text, if only an empty one.
void VFormat(const char* format, char* buffer, std::va_list args) {
    VaListArgs source(args);
    Format(format, buffer, source);
}

void VFormatInto(const char* format, char* buffer, std::va_list args) {
    if (!buffer)
        return;
    // Emptying the buffer first turns the append into a fresh text.
    buffer[0] = 0;
    VFormat(format, buffer, args);
}

void VFormatArgs(const char* format, char* buffer, std::span<const FormatArg> args) {
    ArrayArgs source(args);
    Format(format, buffer, source);
}

}  // namespace hsdsp
