// One output sample of a frame before it reaches the channels.
#pragma once

#include <cstdint>

#include "laser_output/engine/laser_color.h"

namespace qv::laser {

struct LaserSample {
    float x = 0.0f;
    float y = 0.0f;
    int32_t dgcLevel = 1;
    LaserColor color;
    bool isCorner = false;
    float cornerPowerReduce = 0.0f;
    // How many output samples this one stands for; at least 1.
    int32_t holdCount = 1;
    // Factor 0.01..1 on the step size of the path that starts here.
    double stepFactor = 1.0;

    LaserSample() = default;
    LaserSample(float px, float py, int32_t level, const LaserColor& c, int32_t hold, double factor)
        : x(px), y(py), dgcLevel(level), color(c), holdCount(hold), stepFactor(factor) {}

    bool operator==(const LaserSample&) const = default;
};

}  // namespace qv::laser
