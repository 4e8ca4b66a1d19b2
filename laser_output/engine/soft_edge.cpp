#include "laser_output/engine/soft_edge.h"

#include <algorithm>

#include "laser_output/engine/polyline_sampler.h"

namespace qv::laser {

SoftEdge::SoftEdge(const LaserParameters& p)
    : enabled(p.softEdgeEnabled), curve(p.brightnessCurve) {
    const auto side = [](double width, double threshold) {
        return Side{width > 0.0, width, static_cast<float>(threshold)};
    };
    left = side(p.softEdgeWidth[0], p.softEdgeWidth[0] - 1.0);
    right = side(p.softEdgeWidth[1], 1.0 - p.softEdgeWidth[1]);
    bottom = side(p.softEdgeHeight[1], p.softEdgeHeight[1] - 1.0);
    top = side(p.softEdgeHeight[0], 1.0 - p.softEdgeHeight[0]);
    isActive = enabled && (left.on || right.on || bottom.on || top.on);
    insideGain = PolylineSampler::curveLookup(curve, 1.0f);
}

void SoftEdge::apply(FrameChannels& samples) const {
    if (!isActive)
        return;
    samples.mapColors([this](const LaserColor& c, float x, float y) { return apply(c, x, y); });
}

void SoftEdge::apply(std::span<LaserSample> samples) const {
    if (!isActive)
        return;
    for (LaserSample& s : samples)
        s.color = apply(s.color, s.x, s.y);
}

}  // namespace qv::laser
