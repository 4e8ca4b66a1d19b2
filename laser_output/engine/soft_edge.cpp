#include <algorithm>

#include "laser_path_engine.h"

LaserColor LaserPathEngine::softEdge(const LaserColor& c, float x, float y) const {
    if (c.isFrameMarker() || !params.softEdgeEnabled)
        return c;
    const auto& width = params.softEdgeWidth;
    const auto& height = params.softEdgeHeight;
    const bool horizontal = width[0] > 0.0 || width[1] > 0.0;
    const bool vertical = height[0] > 0.0 || height[1] > 0.0;
    if (!horizontal && !vertical)
        return c;

    const double px = x;
    const double py = y;
    float f = 1.0f;
    if (horizontal) {
        if (const double w = width[0]; w > 0.0) {
            if (x <= -1.0f) {
                f = 0.0f;
            } else if (x < static_cast<float>(w - 1.0)) {
                f = static_cast<float>((px + 1.0) / w);
            }
        }
        if (const double w = width[1]; w > 0.0) {
            if (x >= 1.0f) {
                f = 0.0f;
            } else if (x > static_cast<float>(1.0 - w)) {
                f = static_cast<float>(f * (1.0 - px) / w);
            }
        }
    }
    if (vertical) {
        if (const double w = height[1]; w > 0.0) {
            if (y <= -1.0f) {
                f = 0.0f;
            } else if (y < static_cast<float>(w - 1.0)) {
                f = static_cast<float>(f * (py + 1.0) / w);
            }
        }
        if (const double w = height[0]; w > 0.0) {
            if (y >= 1.0f) {
                f = 0.0f;
            } else if (y > static_cast<float>(1.0 - w)) {
                f = static_cast<float>(f * (1.0 - py) / w);
            }
        }
    }
    const float g = PolylineSampler::curveLookup(params.brightnessCurve, std::clamp(f, 0.0f, 1.0f));
    return c.scaled(g);
}
