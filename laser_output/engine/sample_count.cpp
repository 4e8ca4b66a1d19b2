/*
 * Turns milliseconds into a rounded sample count, bounded in both directions.
 */
#include "laser_output/engine/sample_count.h"

#include <algorithm>
#include <cmath>

namespace qv::laser {

int64_t sampleCountLimit(int32_t rate) {
    return kMaxCountSeconds * std::clamp<int64_t>(rate, 1, kFastestOutputRate);
}

int32_t msToSampleCount(double ms, int32_t rate) {
    // 1 ms at 44100 gives floor(44.6) = 44.
    const double v = std::floor(ms / 1000.0 * rate + 0.5);
    const int64_t limit = sampleCountLimit(rate);
    if (v < 0.0)
        return static_cast<int32_t>(-saturatingCount(-v, limit));
    // NaN also lands here; the limit never exceeds 960000, so the cast fits.
    return static_cast<int32_t>(saturatingCount(v, limit));
}

}  // namespace qv::laser
