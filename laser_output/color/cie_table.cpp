/*
 * Looks up the colour-matching row of a whole-nanometre wavelength and throws outside the table.
 * The first row is 360 nm, so 525 nm reads index 165.
 */
#include "laser_output/color/cie_table.h"

#include <stdexcept>
#include <string>

namespace qv::laser {

CieRow cieColorMatching(int32_t wavelength) {
    if (wavelength < kCieFirstWavelength || wavelength > kCieLastWavelength) {
        throw std::runtime_error("Wavelength " + std::to_string(wavelength) +
                                 " is outside valid range (" + std::to_string(kCieFirstWavelength) +
                                 "-" + std::to_string(kCieLastWavelength) + ")");
    }
    return kCieTable[static_cast<size_t>(wavelength - kCieFirstWavelength)];
}

}  // namespace qv::laser
