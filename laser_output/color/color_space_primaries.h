#pragma once

#include <array>

namespace qv::laser {

// The target colour space as the settings record carries it. Nine zero primary values mean
// "no target space" (the diodes' own primaries are used); a white point of (0, 0) means D65.
struct ColorSpacePrimaries {
    std::array<double, 3> red{};  // CIE XYZ scaled to Y = 1
    std::array<double, 3> green{};
    std::array<double, 3> blue{};
    double whiteX = 0.0;
    double whiteY = 0.0;

    // Red, green and blue XYZ in one row, the form the calibration setup takes.
    std::array<double, 9> primaryValues() const {
        return {red[0], red[1], red[2], green[0], green[1], green[2], blue[0], blue[1], blue[2]};
    }
};

}  // namespace qv::laser
