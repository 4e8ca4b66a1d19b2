// The host's buffers of one slice that the stream writer fills; the optional ones are null
// when the output has no such channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/laser_sample.h"

namespace qv::laser {

struct OutputChannels {
    float* x = nullptr;
    float* y = nullptr;
    float* r = nullptr;
    float* g = nullptr;
    float* b = nullptr;
    float* yellow = nullptr;
    float* brush = nullptr;
    float* dgc = nullptr;
};

// What a stretch of output is made of: samples of a frame's channels from `first` on, or, when
// channels is null, copies of one sample.
struct StretchSource {
    const FrameChannels* channels = nullptr;
    std::size_t first = 0;
    const LaserSample* copies = nullptr;
};

// The DGC channel's value for a level.
inline float dgcChannelValue(int32_t level) {
    return static_cast<float>(level - 1) * 0.05625f + 0.07813f;
}

}  // namespace qv::laser
