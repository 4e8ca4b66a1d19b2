// Small "XY RGB" frames for the operator's tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "visualiser/senders/sample_frame.h"

namespace qv::glowscope::test {

using Sample = std::array<float, 5>;  // x, y, r, g, b

inline Sample lit(float x, float y = 0.0f) {
    return {x, y, 1.0f, 1.0f, 1.0f};
}
inline Sample dark(float x, float y = 0.0f) {
    return {x, y, 0.0f, 0.0f, 0.0f};
}
inline Sample marker(float x, float y = 0.0f) {
    return {x, y, -1.0f, -1.0f, -1.0f};
}

inline SampleFrame frameOf(const std::vector<Sample>& samples, uint64_t rate = 48000) {
    SampleFrame frame(xyRgbFormat(), rate);
    frame.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t c = 0; c < 5; ++c) {
            frame.channels()[c][i] = samples[i][c];
        }
    }
    return frame;
}

inline std::vector<Sample> samplesOf(const SampleFrame& frame) {
    std::vector<Sample> samples(frame.sampleCount());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t c = 0; c < 5; ++c) {
            samples[i][c] = frame.channels()[c][i];
        }
    }
    return samples;
}

// The x channel alone, which the tests use to tell samples apart.
inline std::vector<float> xsOf(const SampleFrame& frame) {
    return frame.channels()[0];
}

// n lit samples whose x counts up from start, with markers at the given indices.
inline std::vector<Sample> runWithMarkers(std::size_t n, const std::vector<std::size_t>& markers,
                                          float start = 0.0f) {
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < n; ++i) {
        samples.push_back(lit(start + static_cast<float>(i)));
    }
    for (std::size_t index : markers) {
        samples[index] = marker(start + static_cast<float>(index));
    }
    return samples;
}

}  // namespace qv::glowscope::test
