/*
 * Builds the matrix that takes XYZ to drive powers for three diodes, balanced so that white gets
 * the brightest mix within their limits. The weights come first: they say how much of each diode's
 * colour-matching row adds up to white. The matrix step then scales those weights to the power
 * limits and inverts the weighted rows, throwing the same configuration error at each point where
 * no usable result exists.
 */
#include "laser_output/color/diode_matrix.h"

#include <stdexcept>
#include <string>

#include "laser_output/color/cie_table.h"

namespace qv::laser {

namespace {

double sum(const Vec3& v) {
    return v[0] + v[1] + v[2];
}

// The 1e-4 slack lets through a component that should equal its limit but was rounded slightly
// above it. The negated test also rejects NaN.
bool fits(const Vec3& candidate, const Vec3& limits) {
    for (int i = 0; i < 3; ++i) {
        if (!(candidate[i] <= limits[i] + 1e-4)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void throwConfigurationError(const DiodeTriple& wavelengths) {
    throw std::runtime_error("Invalid wavelength / power configuration for wavelengths=" +
                             std::to_string(wavelengths[0]) + ", " +
                             std::to_string(wavelengths[1]) + ", " +
                             std::to_string(wavelengths[2]) + ".");
}

Vec3 whiteBalanceWeights(const DiodeTriple& wavelengths, const Vec3& white) {
    const Matrix3 a{cieColorMatching(wavelengths[0]), cieColorMatching(wavelengths[1]),
                    cieColorMatching(wavelengths[2])};
    // The rows of a are the diodes' XYZ values, so weights · a = white, and multiplying white by
    // the inverse solves for the weights.
    const auto inverse = invert3x3(a);
    if (!inverse) {
        throwConfigurationError(wavelengths);
    }
    return multiply(white, *inverse);
}

Vec3 largestFittingDrive(const Vec3& limits, const Vec3& c1, const Vec3& c2, const Vec3& c3) {
    Vec3 best{0.0, 0.0, 0.0};
    for (const Vec3* candidate : {&c1, &c2, &c3}) {
        // The strict comparison keeps the earlier candidate on a tie and requires a sum above 0.
        if (fits(*candidate, limits) && sum(*candidate) > sum(best)) {
            best = *candidate;
        }
    }
    return best;
}

Matrix3 diodeConversionMatrix(const DiodeTriple& wavelengths, const Vec3& powers,
                              const Vec3& weights) {
    const Matrix3 cmf{cieColorMatching(wavelengths[0]), cieColorMatching(wavelengths[1]),
                      cieColorMatching(wavelengths[2])};

    // Candidate k runs diode k at full power and the others in proportion. With weights (1, 2, 1)
    // and powers of 100, candidate 1 is (50, 100, 50) and fits, while the other two need 200 from
    // the second diode. A zero weight k makes component k NaN, so that candidate is rejected.
    Matrix3 candidates{};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            candidates[k][i] = weights[i] * powers[k] / weights[k];
        }
    }
    const Vec3 drive = largestFittingDrive(powers, candidates[0], candidates[1], candidates[2]);
    if (drive[0] == 0.0 && drive[1] == 0.0 && drive[2] == 0.0) {
        throwConfigurationError(wavelengths);
    }

    Matrix3 a{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            a[i][j] = weights[i] * cmf[i][j];
        }
    }
    const auto inverse = invert3x3(a);
    if (!inverse) {
        throwConfigurationError(wavelengths);
    }
    // The inverse takes the white behind the weights to (1, 1, 1); repeating drive in each row
    // scales column j by drive[j], so that white then yields exactly the chosen drive, up to
    // rounding.
    const Matrix3 result = multiplyElementwise(*inverse, Matrix3{drive, drive, drive});
    if (!allFinite(result)) {
        throwConfigurationError(wavelengths);
    }
    return result;
}

}  // namespace qv::laser
