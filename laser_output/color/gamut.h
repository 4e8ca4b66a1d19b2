#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "laser_output/color/chromaticity.h"

namespace qv::laser {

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

// A counter-clockwise gamut polygon of a fixed number of corners, with each edge's vector
// (next corner minus this one) worked out once, so the per-sample inside test is a few
// multiplications per edge and no branch.
template <size_t N>
class GamutPolygon {
    static_assert(N >= 3);

  public:
    GamutPolygon() = default;
    explicit GamutPolygon(std::span<const Chromaticity, N> corners) {
        for (size_t i = 0; i < N; ++i) {
            const Chromaticity& next = corners[i + 1 == N ? 0 : i + 1];
            corners_[i] = corners[i];
            edges_[i] = {next.x - corners[i].x, next.y - corners[i].y};
        }
    }

    std::span<const Chromaticity, N> corners() const { return corners_; }
    std::span<const Chromaticity, N> edges() const { return edges_; }

    // Same arithmetic and outcome as isInsideConvexPolygon, NaN included (a NaN cross is not
    // below the margin).
    bool contains(Chromaticity point) const {
        bool outside = false;
        for (size_t i = 0; i < N; ++i) {
            const Chromaticity& a = corners_[i];
            const Chromaticity& e = edges_[i];
            const double cross = (point.y - a.y) * e.x - e.y * (point.x - a.x);
            outside |= cross < 1e-10;
        }
        return !outside;
    }

  private:
    std::array<Chromaticity, N> corners_{};
    std::array<Chromaticity, N> edges_{};
};

}  // namespace qv::laser
