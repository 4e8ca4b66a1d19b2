// A number read from a command-line word: the whole word, within a range.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

#include "tools/args/number_range.h"

namespace qv::args {

// The number that is the whole of text; nothing for anything else (blanks, a trailing unit,
// an overflow). Floating-point words may name an infinity or NaN.
template <class Number>
std::optional<Number> readNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    if (problem != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The number that is the whole of text and lies within range.
template <class Number>
std::optional<Number> readNumber(std::string_view text, NumberRange<Number> range) {
    const std::optional<Number> value = readNumber<Number>(text);
    if (!value || !within(*value, range))
        return std::nullopt;
    return value;
}

}  // namespace qv::args
