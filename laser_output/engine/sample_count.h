// Conversions of real-valued lengths and times into sample counts. Every count saturates:
// NaN gives 0 and anything beyond the bound gives the bound, so absurd settings can never
// overflow an integer or grow a frame or a delay line without limit.
#pragma once

#include <cstdint>

// A few seconds of samples at the fastest output rate; no hold, delay or pad is longer.
inline constexpr int64_t kMaxSampleCount = 5 * 192000;

// floor(ms / 1000 × rate + 0.5), truncated, within ±kMaxSampleCount.
int32_t msToSampleCount(double ms, int32_t rate);

// trunc(v) within 0..limit; NaN gives 0.
int64_t saturatingCount(double v, int64_t limit = kMaxSampleCount);
