#pragma once

#include <array>
#include <cstdint>

#include "laser_output/color/color_math.h"

namespace qv::laser {

using DiodeTriple = std::array<int32_t, 3>;

// Weights w with w1·cmf(λ1) + w2·cmf(λ2) + w3·cmf(λ3) = white. Throws the configuration
// error of the triple when the three colour-matching rows are (nearly) linearly dependent.
Vec3 whiteBalanceWeights(const DiodeTriple& wavelengths, const Vec3& white);

// Of c1, c2, c3 (in that order) the one with the largest positive sum whose every component
// is at most the matching limit + 1e-4; (0, 0, 0) when none fits.
Vec3 largestFittingDrive(const Vec3& limits, const Vec3& c1, const Vec3& c2, const Vec3& c3);

// XYZ to drive powers (mW) of the triple: white · result is the brightest white-balanced mix
// no diode exceeds. Throws the configuration error of the triple when no mix fits or the
// matrix cannot be formed with finite entries.
Matrix3 diodeConversionMatrix(const DiodeTriple& wavelengths, const Vec3& powers,
                              const Vec3& weights);

// "Invalid wavelength / power configuration for wavelengths=λ1, λ2, λ3."
[[noreturn]] void throwConfigurationError(const DiodeTriple& wavelengths);

}  // namespace qv::laser
