// The inclusive bounds a number read from a command line must keep.
#pragma once

#include <limits>

namespace qv::args {

// Inclusive bounds; the defaults take every finite value of the type.
template <class Number>
struct NumberRange {
    Number least = std::numeric_limits<Number>::lowest();
    Number most = std::numeric_limits<Number>::max();
};

// NaN lies within no range.
template <class Number>
bool within(Number value, NumberRange<Number> range) {
    return value >= range.least && value <= range.most;
}

}  // namespace qv::args
