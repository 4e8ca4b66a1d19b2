// Numbers as qvhost writes them: the shortest text that reads back as the same value.
#pragma once

#include <charconv>
#include <string>

namespace qv::qvhost {

template <class Number>
std::string numberText(Number value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace qv::qvhost
