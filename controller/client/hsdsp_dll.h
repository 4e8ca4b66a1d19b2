// The exported interface of HSDsp as the library itself sees it: the public header, and the
// proof that its point records are the ones the client reads.
#pragma once

#include <cstddef>

#include "controller/client/HSDsp.h"
#include "controller/client/dsp_point.h"
#include "controller/client/dsp_point_rgb.h"

namespace hsdsp {

// The exports hand the caller's points on as the client's own records, so both must have the
// same bytes in the same places.
static_assert(sizeof(HSDspPoint) == sizeof(DspPoint));
static_assert(offsetof(HSDspPoint, status) == offsetof(DspPoint, status));
static_assert(offsetof(HSDspPoint, x) == offsetof(DspPoint, x));
static_assert(offsetof(HSDspPoint, y) == offsetof(DspPoint, y));
static_assert(offsetof(HSDspPoint, z) == offsetof(DspPoint, z));
static_assert(sizeof(HSDspPointRGB) == sizeof(DspPointRGB));
static_assert(offsetof(HSDspPointRGB, point) == offsetof(DspPointRGB, point));
static_assert(offsetof(HSDspPointRGB, red) == offsetof(DspPointRGB, red));
static_assert(offsetof(HSDspPointRGB, green) == offsetof(DspPointRGB, green));
static_assert(offsetof(HSDspPointRGB, blue) == offsetof(DspPointRGB, blue));
static_assert(offsetof(HSDspPointRGB, unused) == offsetof(DspPointRGB, unused));

}  // namespace hsdsp
