// What a colour calibration is worked out from: the diodes fitted, their powers and the
// target colour space. The defaults are the default projector's, aimed at the diodes' own
// gamut.
#pragma once

#include <array>
#include <cstdint>

namespace qv::laser {

struct CalibrationInputs {
    // Nanometres of the red, green and blue diodes.
    std::array<int32_t, 3> rgbWavelengths{638, 525, 445};
    int32_t yellowWavelength = 577;
    int32_t cyanWavelength = 488;
    std::array<double, 3> rgbPowers{8000.0, 8000.0, 8000.0};
    // A diode with power 0 or less is not fitted.
    double yellowPower = 6000.0;
    double cyanPower = 5000.0;
    // Red, green and blue XYZ of the target space in one row; all zeros for the diodes' own.
    std::array<double, 9> targetPrimaries{};
    // The target's white point; (0, 0) means D65.
    double whiteX = 0.0;
    double whiteY = 0.0;
};

}  // namespace qv::laser
