#pragma once

#include <array>
#include <cstdint>

namespace qv::laser {

// CIE 1931 2° colour-matching functions (x̄, ȳ, z̄), one row per nanometre.
inline constexpr int32_t kCieFirstWavelength = 360;
inline constexpr int32_t kCieLastWavelength = 855;
inline constexpr int kCieRowCount = kCieLastWavelength - kCieFirstWavelength + 1;

using CieRow = std::array<double, 3>;

// Indexed by wavelength − kCieFirstWavelength.
extern const std::array<CieRow, kCieRowCount> kCieTable;

// Throws std::runtime_error "Wavelength <n> is outside valid range (360-855)".
CieRow cieColorMatching(int32_t wavelength);

}  // namespace qv::laser
