// The soft edge: dims samples towards the sides of the drawable square, each side over its own
// width, through the brightness curve. Its settings are read once, so that a frame's samples
// each cost a few comparisons where they lie inside every edge.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/laser_parameters.h"
#include "laser_output/engine/laser_sample.h"
#include "laser_output/engine/lookup_curve.h"
#include "laser_output/engine/polyline_sampler.h"

namespace qv::laser {

class SoftEdge {
  public:
    SoftEdge() = default;
    explicit SoftEdge(const LaserParameters& p);

    // The colour of a sample at (x, y); a frame marker passes unchanged.
    LaserColor apply(const LaserColor& c, float x, float y) const;
    void apply(FrameChannels& samples) const;
    void apply(std::span<LaserSample> samples) const;

  private:
    // One side: its width, the coordinate past which the dimming starts and the border, at
    // and beyond which the factor is 0. Both coordinates are NaN while the side is off, so
    // that no comparison with them holds.
    struct Side {
        bool on = false;
        double width = 0.0;
        float threshold = 0.0f;
        float border = 0.0f;
    };

    // The factor the brightness curve is looked up at.
    float factor(float x, float y) const;
    // Scales the colours of the n samples that lie inside every edge, frame markers apart, by
    // the inside gain and flags those that do not, which it leaves alone; whether it flagged
    // any. A pass without branches, which runs several samples per instruction.
    bool scaleInside(std::size_t n, const float* __restrict x, const float* __restrict y,
                     float* __restrict r, float* __restrict g, float* __restrict b,
                     float* __restrict yellow, int32_t* __restrict outside) const;

    // Whether it changes any colour at all.
    bool isActive = false;
    // Left, right, bottom and top.
    Side left;
    Side right;
    Side bottom;
    Side top;
    LookupCurve curve;
    // The curve at factor 1, for samples inside every edge.
    float insideGain = 1.0f;
};

// Inline, so that a frame's loop over its samples runs without a call per sample.
inline float SoftEdge::factor(float x, float y) const {
    const double px = x;
    const double py = y;
    float f = 1.0f;
    if (left.on) {
        if (x <= -1.0f) {
            f = 0.0f;
        } else if (x < left.threshold) {
            f = static_cast<float>((px + 1.0) / left.width);
        }
    }
    if (right.on) {
        if (x >= 1.0f) {
            f = 0.0f;
        } else if (x > right.threshold) {
            f = static_cast<float>(f * (1.0 - px) / right.width);
        }
    }
    if (bottom.on) {
        if (y <= -1.0f) {
            f = 0.0f;
        } else if (y < bottom.threshold) {
            f = static_cast<float>(f * (py + 1.0) / bottom.width);
        }
    }
    if (top.on) {
        if (y >= 1.0f) {
            f = 0.0f;
        } else if (y > top.threshold) {
            f = static_cast<float>(f * (1.0 - py) / top.width);
        }
    }
    return f;
}

inline LaserColor SoftEdge::apply(const LaserColor& c, float x, float y) const {
    if (!isActive || c.isFrameMarker())
        return c;
    const float f = factor(x, y);
    // Inside every edge the factor stays exactly 1, whose gain is known.
    const float g =
        f == 1.0f ? insideGain : PolylineSampler::curveLookup(curve, std::clamp(f, 0.0f, 1.0f));
    return c.scaled(g);
}

}  // namespace qv::laser
