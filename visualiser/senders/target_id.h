// The number by which the combined sender, and the operator's toggles, name a visualiser target.
#pragma once

#include <compare>
#include <cstdint>

namespace qv {

struct TargetId {
    // Not explicit: callers name targets by their plain numbers.
    constexpr TargetId(std::int32_t value) : value(value) {}

    std::int32_t value;

    auto operator<=>(const TargetId&) const = default;
};

}  // namespace qv
