/*
 * Converts by the largest and smallest channel: the largest picks the third of the hue circle, the
 * other two the offset in it; greys return early with hue 0.
 */
#include "controller/client/rgb_to_hsv.h"

#include <algorithm>

namespace hsdsp {

Hsv RgbToHsv(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int delta = max - min;
    Hsv hsv;
    hsv.value = static_cast<std::uint8_t>(max);
    if (max == 0 || delta < 1) {
        return hsv;
    }
    const int saturation = delta * 255 / max;
    hsv.saturation = static_cast<std::uint8_t>(saturation);
    if (saturation == 0) {
        return hsv;
    }
    int hue = 0;
    if (r == max) {
        hue = (g - b) * 80 / (2 * delta);
    } else if (g == max) {
        hue = (b - r) * 80 / (2 * delta) + 80;
    } else {
        hue = (r - g) * 80 / (2 * delta) + 160;
    }
    // Only the red third goes below 0: (255, 0, 128) gives -10240 / 510 = -20, so hue 220.
    if (hue < 0) {
        hue += 240;
    } else if (hue >= 240) {
        hue -= 240;
    }
    hsv.hue = static_cast<std::uint8_t>(hue);
    return hsv;
}

}  // namespace hsdsp
