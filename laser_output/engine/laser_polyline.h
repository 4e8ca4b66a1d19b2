// Geometry as read from the SOP: points with colour and laser point attributes.
#pragma once

#include <vector>

#include "laser_output/engine/point_attributes.h"

namespace qv::laser {

struct LaserPoint {
    float x = 0.0f;
    float y = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    PointAttributes attributes;

    bool has(PointAttribute id) const { return attributes[id].has_value(); }
    float get(PointAttribute id, float fallback) const { return attributes[id].value_or(fallback); }
};

struct LaserPolyline {
    // A closed polyline ends with a copy of its first point.
    bool closed = false;
    std::vector<LaserPoint> points;
};

}  // namespace qv::laser
