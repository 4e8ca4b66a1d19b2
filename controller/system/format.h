// The framework's formatted print into fixed 256-byte text buffers: fifteen conversion letters
// of its own, field widths taken from the arguments, floating-point forms converted in-house,
// and a silent cut at 255 characters.
#pragma once

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "controller/system/a_string.h"

namespace hsdsp {

inline constexpr std::size_t kFormatBufferSize = 256;
// Most characters a formatted text holds; the buffer keeps one more byte for the terminating 0.
inline constexpr std::size_t kFormatTextLimit = kFormatBufferSize - 1;

using FormatBuffer = std::span<char, kFormatBufferSize>;

// Appends the formatted text to the text already in buffer (a 256-byte buffer, read up to its
// first 0 byte or its 255th character). Texts are const char* (null prints nothing), integers
// int, floating-point values double. Nothing happens when format or buffer is null.
void VFormat(const char* format, char* buffer, std::va_list args);
// Empties buffer, then VFormat. Nothing when buffer is null.
void VFormatInto(const char* format, char* buffer, std::va_list args);

enum class FormatArgKind : unsigned char { text, integer, real };

// One argument of the checked front ends.
struct FormatArg {
    FormatArgKind kind;
    union {
        const char* text;
        std::int32_t integer;
        double real;
    };
    constexpr FormatArg(const char* value) : kind(FormatArgKind::text), text(value) {}
    constexpr FormatArg(std::int32_t value) : kind(FormatArgKind::integer), integer(value) {}
    constexpr FormatArg(double value) : kind(FormatArgKind::real), real(value) {}
};

// VFormat over an argument array. An argument that is missing or of another kind than its
// conversion needs reads as a null text, 0 or 0.0.
void VFormatArgs(const char* format, char* buffer, std::span<const FormatArg> args);

template <class T>
concept FormatTextArg = std::same_as < std::decay_t<T>,
const char* > || std::same_as<std::decay_t<T>, char*> ||
    std::same_as<std::decay_t<T>, std::nullptr_t>;
// Integers of at most 32 bits: a wider value would be cut silently.
template <class T>
concept FormatIntegerArg = std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 4;
template <class T>
concept FormatRealArg = std::floating_point<T>;

namespace format_detail {

// The argument kinds a directive takes, in order; -1 for a character that is no conversion.
constexpr int DirectiveArgs(char letter, bool dot, FormatArgKind (&kinds)[4]) {
    using enum FormatArgKind;
    const auto take = [&](std::initializer_list<FormatArgKind> list) {
        int n = 0;
        for (FormatArgKind kind : list)
            kinds[n++] = kind;
        return n;
    };
    switch (letter | 0x20) {
        case 's':
        case 'n':
            return take({text});
        case 'm':
        case 'l':
        case 'r':
        case 'c':
            return take({text, integer});
        case 'd':
        case 'k':
        case 'h':
        case 'x':
            return take({integer});
        case 'i':
        case 'p':
            return take({integer, integer});
        case 'e':
        case 'u':
            return dot ? take({real, integer}) : take({real});
        case 'f':
            return dot ? take({real, integer, integer, integer}) : take({real, integer, integer});
        default:
            return -1;
    }
}

constexpr bool IsFlag(char c) {
    return c == '.' || c == '0' || c == '^';
}

// Not constexpr: reaching it while checking a format stops the compilation.
void FormatArgumentsDoNotMatchTheFormat();

consteval void CheckFormat(const char* format, std::span<const FormatArgKind> given) {
    std::size_t next = 0;
    for (const char* p = format; p && *p;) {
        if (*p++ != '%')
            continue;
        bool dot = false;
        while (IsFlag(*p))
            dot = dot || *p++ == '.';
        if (*p == 0)
            break;
        FormatArgKind kinds[4]{};
        const int count = DirectiveArgs(*p++, dot, kinds);
        for (int k = 0; k < count; ++k)
            if (next >= given.size() || given[next++] != kinds[k])
                FormatArgumentsDoNotMatchTheFormat();
    }
    if (next != given.size())
        FormatArgumentsDoNotMatchTheFormat();
}

template <class T>
consteval FormatArgKind KindOf() {
    if constexpr (FormatTextArg<T>)
        return FormatArgKind::text;
    else if constexpr (FormatIntegerArg<T>)
        return FormatArgKind::integer;
    else
        return FormatArgKind::real;
}

template <class T>
FormatArg MakeArg(const T& value) {
    if constexpr (FormatTextArg<T>)
        return FormatArg(static_cast<const char*>(value));
    else if constexpr (FormatIntegerArg<T>)
        return FormatArg(static_cast<std::int32_t>(value));
    else
        return FormatArg(static_cast<double>(value));
}

}  // namespace format_detail

// A format text whose directives are checked against the argument types at compile time: a
// conversion letter cannot read an argument of another kind, and the count must match.
template <class... Args>
requires((FormatTextArg<Args> || FormatIntegerArg<Args> ||
          FormatRealArg<Args>)&&...) class FormatString {
  public:
    consteval FormatString(const char* text) : text_(text) {
        constexpr FormatArgKind kinds[sizeof...(Args) + 1] = {format_detail::KindOf<Args>()...};
        format_detail::CheckFormat(text, std::span(kinds, sizeof...(Args)));
    }
    constexpr const char* get() const { return text_; }

  private:
    const char* text_;
};

namespace format_detail {

template <class... Args>
void Append(const char* format, char* buffer, const Args&... args) {
    const FormatArg list[sizeof...(Args) + 1] = {MakeArg(args)..., FormatArg(std::int32_t{0})};
    VFormatArgs(format, buffer, std::span(list, sizeof...(Args)));
}

}  // namespace format_detail

// Formats into buffer, replacing what it held.
template <class... Args>
void FormatInto(FormatString<std::type_identity_t<Args>...> format, FormatBuffer buffer,
                const Args&... args) {
    buffer[0] = 0;
    format_detail::Append(format.get(), buffer.data(), args...);
}

// Formats onto the end of the text in buffer.
template <class... Args>
void FormatAppend(FormatString<std::type_identity_t<Args>...> format, FormatBuffer buffer,
                  const Args&... args) {
    format_detail::Append(format.get(), buffer.data(), args...);
}

// A new text of at most 255 characters formatted from the arguments; a null format gives the
// empty text.
template <class... Args>
AString FormatAString(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    char buffer[kFormatBufferSize] = {};
    format_detail::Append(format.get(), buffer, args...);
    return AString(buffer);
}

}  // namespace hsdsp
