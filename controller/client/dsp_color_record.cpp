/*
 * Converts RGB to the stored hue, saturation and value, from which the palette index follows.
 */
#include "controller/client/dsp_color_record.h"

#include "controller/client/rgb_to_hsv.h"

namespace hsdsp {

void DspColorRecord::SetRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const Hsv hsv = RgbToHsv(r, g, b);
    hue = hsv.hue;
    saturation = hsv.saturation;
    value = hsv.value;
}

int DspColorRecord::PaletteIndex() const {
    if (saturation == 0 || value == 0) {
        return 0;
    }
    // Hue 120 gives 24 + 16 = 40, hue 239 gives 63.
    return (hue * 48 / 240 + 16) & 0x3F;
}

}  // namespace hsdsp
