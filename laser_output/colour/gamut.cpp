/*
 * Tests a point against a counter-clockwise convex polygon by taking one cross product per edge
 * and stopping at the first edge it fails.
 */
#include "gamut.h"

bool isInsideConvexPolygon(Chromaticity point, std::span<const Chromaticity> polygon) {
    if (polygon.size() < 3) {
        return false;
    }
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Chromaticity& a = polygon[i];
        const Chromaticity& b = polygon[(i + 1) % polygon.size()];
        const double cross = (point.y - a.y) * (b.x - a.x) - (b.y - a.y) * (point.x - a.x);
        if (cross < 1e-10) {
            return false;
        }
    }
    return true;
}
