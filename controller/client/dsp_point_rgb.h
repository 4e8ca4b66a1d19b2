// A caller's picture point with its colour as red, green and blue bytes.
#pragma once

#include <cstdint>

#include "controller/client/dsp_color_record.h"
#include "controller/client/dsp_point.h"

namespace hsdsp {

struct DspPointRGB {
    DspPoint point;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t unused = 0;

    // The point with the palette index of its colour in place of the caller's index bits, and
    // the colour as a record.
    void Convert(DspPoint& converted, DspColorRecord& record) const {
        record = {};
        record.SetRgb(red, green, blue);
        converted = point;
        converted.status =
            qv::pic::WithColorIndex(point.status, static_cast<unsigned>(record.PaletteIndex()));
    }
};

static_assert(sizeof(DspPointRGB) == 12);

}  // namespace hsdsp
