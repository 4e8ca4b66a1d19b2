// The engine's settings for one cook. The cook fills a fresh record from the operator's
// parameters and the engine keeps a copy until the next cook. Times are milliseconds and
// distances are in output units (the drawable square is -1..1).
#pragma once

#include <array>
#include <cstdint>

#include "laser_output/color/color_space_primaries.h"
#include "laser_output/engine/lookup_curve.h"

namespace qv::laser {

struct LaserParameters {
    int32_t outputRate = 48000;
    double padFps = 0.0;
    double padPhase = 0.0;
    bool debugBlanking = false;
    bool debugTicks = false;
    double debugTickInterval = 1.0;
    // Already scaled to the output rate by the cook, and at least 0.0001.
    double stepSize = 0.01;
    double blankStepSize = 0.01;
    double minCornerHold = 0.05;
    double maxCornerHold = 0.2;
    LookupCurve cornerHoldCurve;
    double powerReducePreDelay = 0.053;
    double powerReducePostDelay = 0.09;
    LookupCurve powerReduceCurve;
    double closedShapeOverlap = 0.15;
    double dgcPreDelay = 0.2;
    double dgcPostDelay = 1.0;
    double dgcOutputDelay = -0.16;
    bool colorConversion = false;
    double preBlankOn = 0.11;
    double postBlankOn = 0.074;
    double preBlankOff = 0.185;
    double postBlankOff = 0.074;
    double colorDelay = 0.0;
    bool interpolateColors = true;
    // Empty means a linear fade.
    LookupCurve brightnessCurve;
    bool softEdgeEnabled = false;
    // Left (x = -1) and right (x = 1) border.
    std::array<double, 2> softEdgeWidth{0.1, 0.1};
    // Top (y = 1) and bottom (y = -1) border.
    std::array<double, 2> softEdgeHeight{0.1, 0.1};
    bool gridWarpEnabled = false;
    // Whether a warp texture is named; its grid is offered to the engine on its own.
    bool gridWarpTexture = false;
    double brushDelay = 3.0;
    // Red, green, blue, yellow, cyan.
    std::array<int32_t, 5> wavelengths{638, 525, 445, 577, 488};
    std::array<double, 5> powers{8000.0, 8000.0, 8000.0, 6000.0, 5000.0};
    ColorSpacePrimaries targetColorSpace{};
};

}  // namespace qv::laser
