// Polygons as the engine reads them: points with their colours and laser point attributes,
// and the polygons through them, as plain values the operator fills from its SOP input.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "laser_output/engine/laser_polyline.h"

namespace qv::laser {

// A version no geometry has had yet.
inline uint64_t newGeometryVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

struct LaserGeometry {
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Color {
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
    };
    // What the colour list is indexed by.
    enum class ColorIndex { Point, Vertex, Primitive };
    // Vertices first..first+count-1 of the vertex list. A primitive that is not a polygon
    // keeps its place, for colours by primitive, with no vertices.
    struct Polygon {
        std::size_t first = 0;
        int32_t count = 0;
        bool closed = false;
    };

    std::vector<Point> points;
    // Empty when the geometry has no colours.
    std::vector<Color> colors;
    ColorIndex colorIndex = ColorIndex::Point;
    // By attribute id, one value per point; an attribute with fewer values is missing.
    std::array<std::vector<float>, PointAttributeCount> attributes;
    // Point indices, polygon after polygon.
    std::vector<int32_t> vertices;
    std::vector<Polygon> polygons;
    // Names the content: two reads of the same non-zero version hold the same values bit for
    // bit, so what was made of the one is what would be made of the other. 0 names nothing.
    uint64_t version = 0;

    int32_t addPoint(float x, float y) {
        points.push_back({x, y});
        return static_cast<int32_t>(points.size() - 1);
    }
    int32_t addPolygon(const std::vector<int32_t>& pointIndices, bool closed) {
        polygons.push_back({vertices.size(), static_cast<int32_t>(pointIndices.size()), closed});
        vertices.insert(vertices.end(), pointIndices.begin(), pointIndices.end());
        return static_cast<int32_t>(polygons.size() - 1);
    }
    // Empties every list, keeping their storage.
    void clear() {
        points.clear();
        colors.clear();
        colorIndex = ColorIndex::Point;
        for (std::vector<float>& a : attributes)
            a.clear();
        vertices.clear();
        polygons.clear();
        version = 0;
    }
};

}  // namespace qv::laser
