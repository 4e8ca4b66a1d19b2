// Conversions of real-valued lengths and times into sample counts. Every count saturates:
// NaN gives 0 and anything beyond the bound gives the bound, so absurd settings can never
// overflow an integer or grow a frame or a delay line without limit.
#pragma once

#include <cstdint>

namespace qv::laser {

// No hold, delay, pad or frame is longer than this many seconds of output.
inline constexpr int64_t kMaxCountSeconds = 5;
inline constexpr int32_t kFastestOutputRate = 192000;

// kMaxCountSeconds of samples at rate, the rate taken within 1..kFastestOutputRate.
int64_t sampleCountLimit(int32_t rate);

// floor(ms / 1000 × rate + 0.5), truncated, within ±sampleCountLimit(rate).
int32_t msToSampleCount(double ms, int32_t rate);

// trunc(v) within 0..limit; NaN gives 0. Inline: a line's scan takes one per point.
inline int64_t saturatingCount(double v, int64_t limit) {
    if (!(v > 0.0))
        return 0;
    if (v >= static_cast<double>(limit))
        return limit;
    return static_cast<int64_t>(v);
}

}  // namespace qv::laser
