/*
 * Divides in integers scaled by 1000, so the carried remainder is exact and does not drift over
 * many frames.
 */
#include "host/time_slicer.h"

#include <cmath>

namespace qv::host {

namespace {

constexpr double kMaxRate = 1.0e9;
// Scaled, this limits both factors of the carry conversion to 1e9, so their product fits in 64
// bits.
constexpr double kMaxFps = 1.0e6;
constexpr double kMinFps = 0.001;

}  // namespace

std::optional<int64_t> TimeSlicer::next(double rate, double fps) {
    if (!std::isfinite(rate) || !std::isfinite(fps) || rate <= 0.0 || rate > kMaxRate ||
        fps < kMinFps || fps > kMaxFps)
        return std::nullopt;
    const int64_t scaledRate = std::llround(rate * 1000.0);
    const int64_t scaledFps = std::llround(fps * 1000.0);
    // The carry's unit depends on fps: half a sample is 15000 at 30 fps and 30000 at 60.
    if (lastFps_ != 0 && lastFps_ != scaledFps)
        carry_ = carry_ * scaledFps / lastFps_;
    lastFps_ = scaledFps;
    const int64_t total = carry_ + scaledRate;
    // 44100 at 24 fps leaves 12000 of 24000, so slices alternate between 1837 and 1838.
    carry_ = total % scaledFps;
    return total / scaledFps;
}

}  // namespace qv::host
