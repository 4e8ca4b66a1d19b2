// What a number option of a command line takes, and how its refusals read.
#pragma once

#include <string>

#include "tools/args/number_range.h"

namespace qv::args {

// What a number option takes: the words its refusal uses, the range it must keep, and, where a
// tool says so apart, the refusal of a number read whole but outside the range.
template <class Number>
struct NumberRule {
    std::string expected;
    NumberRange<Number> range = {};
    std::string outOfRange = {};
};

}  // namespace qv::args
