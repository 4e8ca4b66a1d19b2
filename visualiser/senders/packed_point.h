// One visualiser point as the senders pack it.
#pragma once

#include <cstdint>

namespace qv {

struct PackedPoint {
    PackedPoint(std::int16_t x, std::int16_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : x(x), y(y), r(r), g(g), b(b) {}

    std::int16_t x;  // full scale 32767 is 1.0
    std::int16_t y;
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    bool operator==(const PackedPoint&) const = default;
};

}  // namespace qv
