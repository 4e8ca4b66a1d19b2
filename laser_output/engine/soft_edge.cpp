/*
 * Dims the colours of samples near the borders at -1 and 1, in the rows of a FrameChannels or in a
 * span of samples. The constructor reduces the settings to a border and a threshold per side and
 * one gain for the interior. Rows are worked through in blocks: a first pass applies that gain to
 * the samples inside all edges and flags the others, which a second pass then handles singly. The
 * span form takes its samples one at a time instead.
 */
#include "laser_output/engine/soft_edge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "laser_output/engine/polyline_sampler.h"

namespace qv::laser {

namespace {

// Samples tested in one pass before the few outside an edge are dimmed one by one.
constexpr std::size_t kBlock = 256;
// Comparisons with NaN are false, so a side that is off never puts a sample outside, and the loop
// needs no test for it.
constexpr float kNoCoordinate = std::numeric_limits<float>::quiet_NaN();

// `made` where the mask is all ones, `kept` where it is 0. The bits are chosen, not the value
// by a condition, which the compiler would turn into a branch in a loop that then runs one
// sample at a time.
float choose(int32_t mask, float made, float kept) {
    return std::bit_cast<float>((std::bit_cast<int32_t>(made) & mask) |
                                (std::bit_cast<int32_t>(kept) & ~mask));
}

}  // namespace

SoftEdge::SoftEdge(const LaserParameters& p) : curve(p.brightnessCurve) {
    const auto side = [](double width, double threshold, float border) {
        const bool on = width > 0.0;
        return Side{on, width, on ? static_cast<float>(threshold) : kNoCoordinate,
                    on ? border : kNoCoordinate};
    };
    // A width of 0.25 puts the left threshold at -0.75 and the right one at 0.75.
    left = side(p.softEdgeWidth[0], p.softEdgeWidth[0] - 1.0, -1.0f);
    right = side(p.softEdgeWidth[1], 1.0 - p.softEdgeWidth[1], 1.0f);
    // Index 1 of the heights is the bottom edge and index 0 the top.
    bottom = side(p.softEdgeHeight[1], p.softEdgeHeight[1] - 1.0, -1.0f);
    top = side(p.softEdgeHeight[0], 1.0 - p.softEdgeHeight[0], 1.0f);
    isActive = p.softEdgeEnabled && (left.on || right.on || bottom.on || top.on);
    // The interior shares one gain, so the curve is looked up here once rather than per sample.
    insideGain = PolylineSampler::curveLookup(curve, 1.0f);
}

void SoftEdge::apply(FrameChannels& samples) const {
    if (!isActive)
        return;
    const FrameChannels::Rows rows = samples.rows();
    const std::size_t count = samples.size();
    // Left uninitialised: scaleInside writes the first n entries before they are read.
    std::array<int32_t, kBlock> outside;
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t n = std::min(kBlock, count - start);
        if (!scaleInside(n, rows.x + start, rows.y + start, rows.r + start, rows.g + start,
                         rows.b + start, rows.yellow + start, outside.data()))
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            // Flagged samples still hold their original colours, so none is scaled twice.
            if (!outside[i])
                continue;
            const std::size_t k = start + i;
            // Cyan has no row.
            const LaserColor c = apply(
                LaserColor{rows.r[k], rows.g[k], rows.b[k], rows.yellow[k], 0.0f, rows.brush[k]},
                rows.x[k], rows.y[k]);
            rows.r[k] = c.r;
            rows.g[k] = c.g;
            rows.b[k] = c.b;
            rows.yellow[k] = c.yellow;
        }
    }
}

bool SoftEdge::scaleInside(std::size_t n, const float* __restrict x, const float* __restrict y,
                           float* __restrict r, float* __restrict g, float* __restrict b,
                           float* __restrict yellow, int32_t* __restrict outside) const {
    // Each comparison as factor() makes it: a NaN coordinate lies inside every edge.
    const float leftBorder = left.border, leftThreshold = left.threshold;
    const float rightBorder = right.border, rightThreshold = right.threshold;
    const float bottomBorder = bottom.border, bottomThreshold = bottom.threshold;
    const float topBorder = top.border, topThreshold = top.threshold;
    const float gain = insideGain;
    int32_t any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float px = x[i];
        const float py = y[i];
        // Bitwise operators evaluate all eight comparisons without branching, which && and ||
        // would not promise.
        const bool out = (px <= leftBorder) | (px < leftThreshold) | (px >= rightBorder) |
                         (px > rightThreshold) | (py <= bottomBorder) | (py < bottomThreshold) |
                         (py >= topBorder) | (py > topThreshold);
        const float cr = r[i];
        const float cg = g[i];
        const float cb = b[i];
        const float cy = yellow[i];
        // A colour with red, green and blue all negative keeps its values here; outside an edge it
        // is still flagged for the second pass.
        const bool marker = (cr < 0.0f) & (cg < 0.0f) & (cb < 0.0f);
        // Negating 1 gives -1, all bits set, the mask choose() needs; 0 stays 0 and keeps the old
        // value.
        const int32_t scaled = -static_cast<int32_t>(!(out | marker));
        r[i] = choose(scaled, scaledValue(cr, gain), cr);
        g[i] = choose(scaled, scaledValue(cg, gain), cg);
        b[i] = choose(scaled, scaledValue(cb, gain), cb);
        yellow[i] = choose(scaled, scaledValue(cy, gain), cy);
        outside[i] = out;
        any |= out;
    }
    // False lets the caller skip its second pass for this block.
    return any != 0;
}

void SoftEdge::apply(std::span<LaserSample> samples) const {
    if (!isActive)
        return;
    for (LaserSample& s : samples)
        s.color = apply(s.color, s.x, s.y);
}

}  // namespace qv::laser
