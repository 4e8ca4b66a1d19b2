// Geometry as read from the SOP: points with colour and laser point attributes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::laser {

enum PointAttribute : int {
    StepSizeFactorAttribute = 0,
    CornerAttribute = 1,
    CornerHoldAddAttribute = 2,
    CornerHoldLookupFactorAttribute = 3,
    CornerPowerReduceAttribute = 4,
    DgcAttribute = 5,
    BrushAttribute = 6,
};

inline constexpr int PointAttributeCount = 7;

// SOP point-attribute names by attribute id.
inline constexpr std::array<const char*, PointAttributeCount> PointAttributeNames{
    "QvtStepSizeFactor",    "QvtCorner", "QvtCornerHoldAdd", "QvtCornerHoldLookupFactor",
    "QvtCornerPowerReduce", "QvtDGC",    "QvtBrush"};

struct LaserPoint {
    float x = 0.0f;
    float y = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    // An empty entry means the attribute is missing on this point.
    std::array<std::optional<float>, PointAttributeCount> attributes{};

    bool has(PointAttribute id) const { return attributes[id].has_value(); }
    float get(PointAttribute id, float fallback) const { return attributes[id].value_or(fallback); }
};

struct LaserPolyline {
    // A closed polyline ends with a copy of its first point.
    bool closed = false;
    std::vector<LaserPoint> points;
};

}  // namespace qv::laser
