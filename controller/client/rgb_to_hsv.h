// The controller's colour model: hue in 240 steps a turn (red 0, green 80, blue 160),
// saturation and value 0 to 255.
#pragma once

#include <cstdint>

namespace hsdsp {

struct Hsv {
    std::uint8_t hue = 0;
    std::uint8_t saturation = 0;
    std::uint8_t value = 0;

    bool operator==(const Hsv&) const = default;
};

// Integer arithmetic, truncating toward zero as the controller does.
Hsv RgbToHsv(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace hsdsp
