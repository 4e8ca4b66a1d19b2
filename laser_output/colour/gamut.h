#pragma once

#include <span>

#include "chromaticity.h"

// True only when (x, y) lies more than 1e-10 inside every edge of a counter-clockwise polygon;
// points on an edge count as outside. False for fewer than three points. Inline: it runs per
// sample.
inline bool isInsideConvexPolygon(Chromaticity point, std::span<const Chromaticity> polygon) {
    if (polygon.size() < 3) {
        return false;
    }
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Chromaticity& a = polygon[i];
        const Chromaticity& b = polygon[i + 1 == polygon.size() ? 0 : i + 1];
        const double cross = (point.y - a.y) * (b.x - a.x) - (b.y - a.y) * (point.x - a.x);
        if (cross < 1e-10) {
            return false;
        }
    }
    return true;
}
