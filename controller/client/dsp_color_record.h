// The colour of one uploaded picture point, in the layout of a picture colour word.
#pragma once

#include <cstdint>

#include "formats/pic_words.h"

namespace hsdsp {

struct DspColorRecord : qv::pic::PicColor {
    void SetRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // The palette colour nearest in hue: 16 to 63 for 48 hues, 0 for grey and black.
    int PaletteIndex() const;
};

static_assert(sizeof(DspColorRecord) == qv::pic::kPicColorSize);

}  // namespace hsdsp
