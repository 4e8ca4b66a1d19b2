// Geometry as read from the SOP: points with colour and laser point attributes.
#pragma once

#include <cstddef>
#include <vector>

#include "laser_output/engine/point_attributes.h"

namespace qv::laser {

struct LaserPoint {
    float x = 0.0f;
    float y = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
};

struct LaserPolyline {
    // A closed polyline ends with a copy of its first point.
    bool closed = false;
    std::vector<LaserPoint> points;
    // The points' laser attributes, one per point, or none at all when no point has any: most
    // geometry has none, and a long line's points are written at every frame of new geometry.
    std::vector<PointAttributes> attributes;

    // The attributes of point i.
    PointAttributes attributesOf(std::size_t i) const {
        return attributes.empty() ? PointAttributes() : attributes[i];
    }
    // The attributes of point i, to set: every point gets its own once one has any.
    PointAttributes& attributesAt(std::size_t i) {
        if (attributes.size() < points.size())
            attributes.resize(points.size());
        return attributes[i];
    }
};

}  // namespace qv::laser
