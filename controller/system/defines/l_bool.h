// The framework's truth value: 16 bits, true being all bits set. Callers test for non-zero.
#pragma once

#include <cstdint>

namespace hsdsp {

using LBool = std::int16_t;

inline constexpr LBool kLTrue = -1;
inline constexpr LBool kLFalse = 0;

constexpr LBool ToLBool(bool value) {
    return value ? kLTrue : kLFalse;
}

}  // namespace hsdsp
