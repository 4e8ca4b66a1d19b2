/*
 * Turns diode wavelengths, powers and a target space into the matrices and gamut polygons of a
 * calibration. setup does nothing for repeated inputs; otherwise it stores them, fills the
 * conversion cache, then computes the target matrix, the polygons and one matrix per fitted diode
 * triple. The helpers read the stored members, so storing has to come first. A wavelength outside
 * the table or unusable primaries end setup with an exception, and results written before that
 * point remain.
 */
#include "laser_output/color/color_calibration.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "laser_output/color/cie_table.h"
#include "laser_output/color/diode_matrix.h"

namespace qv::laser {

namespace {

constexpr char kTargetSpaceError[] =
    "Invalid target color space: the red, green and blue primaries must form a triangle and "
    "give finite values.";

// Negative zero counts as zero, and a NaN does not.
bool allZero(const std::array<double, 9>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; });
}

// Returns the white point scaled to Y = 1. For example (0.25, 0.5) gives {0.5, 1, 0.5}. Exactly
// (0, 0) selects D65, and any other point with y near zero gives {0, 1, 0} to avoid the division.
Vec3 whiteFromChromaticity(double x, double y) {
    if (x == 0.0 && y == 0.0) {
        return kD65Xyz;
    }
    if (std::abs(y) > 1e-10) {
        return {x * (1.0 / y), 1.0, ((1.0 - x) - y) * (1.0 / y)};
    }
    return {0.0, 1.0, 0.0};
}

}  // namespace

// Runs a setup with the default inputs, so a new object already holds a calibration.
ColorCalibration::ColorCalibration() {
    setup(CalibrationInputs{});
}

// Returns true after a full recalculation. False means that the inputs equal those of the last
// call, even if that call threw.
bool ColorCalibration::setup(const CalibrationInputs& in) {
    const Vec3 white = whiteFromChromaticity(in.whiteX, in.whiteY);

    // Ordinary equality on purpose: a NaN input never matches and so is always recomputed.
    if (in.rgbWavelengths == rgbWavelengths_ && in.yellowWavelength == yellowWavelength_ &&
        in.cyanWavelength == cyanWavelength_ && in.rgbPowers == rgbPowers_ &&
        in.yellowPower == yellowPower_ && in.cyanPower == cyanPower_ &&
        in.targetPrimaries == targetPrimaries_ && white == whiteXyz_) {
        return false;
    }

    // Stored before anything can fail, so identical inputs repeat no failing work.
    rgbWavelengths_ = in.rgbWavelengths;
    yellowWavelength_ = in.yellowWavelength;
    cyanWavelength_ = in.cyanWavelength;
    rgbPowers_ = in.rgbPowers;
    yellowPower_ = in.yellowPower;
    cyanPower_ = in.cyanPower;
    targetPrimaries_ = in.targetPrimaries;
    whiteXyz_ = white;
    whiteChromaticity_ = xyzToChromaticity(white);
    // Runs before the steps that can throw on bad primaries, so the path and the power shares
    // match the stored inputs even then.
    cacheConversionInputs();

    computeTargetMatrix();
    computeGamutPolygons();

    const DiodeTriple rgb = in.rgbWavelengths;
    matrixRgb_ = diodeConversionMatrix(rgb, in.rgbPowers, whiteBalanceWeights(rgb, white));

    // A NaN power fails this test and counts as not fitted. When the block is skipped, matrixYgb_
    // keeps its earlier contents, so it has meaning only while path_ includes yellow.
    if (in.yellowPower > 0.0) {
        // Yellow takes red's place in the triple. The powers below must follow the same order.
        const DiodeTriple ygb{in.yellowWavelength, in.rgbWavelengths[1], in.rgbWavelengths[2]};
        matrixYgb_ = diodeConversionMatrix(ygb, {in.yellowPower, in.rgbPowers[1], in.rgbPowers[2]},
                                           whiteBalanceWeights(ygb, white));
        if (in.cyanPower > 0.0) {
            // Not kept: it only has to be computable for the projector to count as valid.
            const DiodeTriple ygc{in.yellowWavelength, in.rgbWavelengths[1], in.cyanWavelength};
            diodeConversionMatrix(ygc, {in.yellowPower, in.rgbPowers[1], in.cyanPower},
                                  whiteBalanceWeights(ygc, white));
        }
    }

    // Depends on cyan alone, so this matrix is made with or without yellow.
    if (in.cyanPower > 0.0) {
        const DiodeTriple bgc{in.rgbWavelengths[2], in.rgbWavelengths[1], in.cyanWavelength};
        // Equal weights, unlike the triples above: this one is not balanced to the white point.
        matrixBgc_ = diodeConversionMatrix(bgc, {in.rgbPowers[2], in.rgbPowers[1], in.cyanPower},
                                           {1.0, 1.0, 1.0});
    }
    return true;
}

// Scales the three primaries so that together they give the white point. Each row of p is one
// primary's XYZ and s holds one factor per row.
void ColorCalibration::computeTargetMatrix() {
    const Matrix3 diodes{cieColorMatching(rgbWavelengths_[0]), cieColorMatching(rgbWavelengths_[1]),
                         cieColorMatching(rgbWavelengths_[2])};
    const bool fromDiodes = allZero(targetPrimaries_);
    const auto& t = targetPrimaries_;
    const Matrix3 p =
        fromDiodes ? diodes : Matrix3{{{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}}};

    // Never returns. The error names the diodes when their own primaries were used, and the target
    // space when the caller supplied it.
    const auto fail = [&]() {
        if (fromDiodes) {
            throwConfigurationError(rgbWavelengths_);
        }
        throw std::runtime_error(kTargetSpaceError);
    };

    // There is no inverse when the primaries lie on one line, since they then span no triangle.
    const auto inverse = invert3x3(p);
    if (!inverse) {
        fail();
    }
    const Vec3 s = multiply(whiteXyz_, *inverse);
    Matrix3 target{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            target[i][j] = s[i] * p[i][j];
        }
    }
    // Catches NaN inputs and nearly flat triangles whose inverse exists but overflows.
    if (!allFinite(target)) {
        fail();
    }
    // Assigned last, so a failure leaves the previous target matrix whole.
    targetMatrix_ = target;
}

void ColorCalibration::computeGamutPolygons() {
    const CieRow red = cieColorMatching(rgbWavelengths_[0]);
    const CieRow green = cieColorMatching(rgbWavelengths_[1]);
    const CieRow blue = cieColorMatching(rgbWavelengths_[2]);
    cieColorMatching(yellowWavelength_);  // must exist even while yellow is not fitted
    const CieRow cyan = cieColorMatching(cyanWavelength_);

    const Chromaticity r = xyzToChromaticity(red);
    const Chromaticity g = xyzToChromaticity(green);
    const Chromaticity b = xyzToChromaticity(blue);
    const Chromaticity c = xyzToChromaticity(cyan);

    // The fixed-size span needs exactly three points, and the sort returns as many as it was
    // given. The temporary vector lives until the polygon is constructed.
    gamutPolygonRgb_ =
        GamutPolygon<3>(std::span<const Chromaticity, 3>(sortPrimariesByAngle({r, g, b})));
    // Cyan's corner is included even when cyan has no power, so its wavelength has to be in the
    // table regardless.
    gamutPolygonRgbc_ =
        GamutPolygon<4>(std::span<const Chromaticity, 4>(sortPrimariesByAngle({r, g, b, c})));
}

void ColorCalibration::cacheConversionInputs() {
    const bool yellow = yellowPower_ > 0.0;
    const bool cyan = cyanPower_ > 0.0;
    path_ = cyan ? (yellow ? ConversionPath::kYellowAndCyan : ConversionPath::kCyan)
                 : (yellow ? ConversionPath::kYellow : ConversionPath::kRgb);
    // The white point dimmed to Y = 0.001 with its chromaticity unchanged. D65 gives {0.000950455,
    // 0.001, 0.00108875}.
    faintWhite_ = {whiteXyz_[0] * 0.001 / whiteXyz_[1], 0.001, whiteXyz_[2] * 0.001 / whiteXyz_[1]};
    rgbShares_ = DiodePowers(rgbPowers_);
    // The diode order in each of these must match the triple used for the corresponding matrix in
    // setup, here yellow, green, blue.
    ygbShares_ = DiodePowers({yellowPower_, rgbPowers_[1], rgbPowers_[2]});
    bgcShares_ = DiodePowers({rgbPowers_[2], rgbPowers_[1], cyanPower_});
    // The cyan side test works from the stored wavelengths, even when a later step of this
    // setup fails. A wavelength outside the table fails the setup anyway; it leaves the cache
    // as it was.
    const auto inTable = [](int32_t nm) {
        return nm >= kCieFirstWavelength && nm <= kCieLastWavelength;
    };
    if (inTable(rgbWavelengths_[1])) {
        greenChromaticity_ = xyzToChromaticity(cieColorMatching(rgbWavelengths_[1]));
    }
    if (inTable(rgbWavelengths_[2])) {
        blueChromaticity_ = xyzToChromaticity(cieColorMatching(rgbWavelengths_[2]));
    }
}

// Orders the points counter-clockwise around their mean, so that joining neighbours traces an
// outline without crossings. The points (1, 1), (-1, -1), (1, -1), (-1, 1) have the angles 45,
// -135, -45 and 135 degrees and come out as (-1, -1), (1, -1), (1, 1), (-1, 1).
std::vector<Chromaticity> ColorCalibration::sortPrimariesByAngle(std::vector<Chromaticity> points) {
    // Without this, the mean below would divide by zero.
    if (points.empty()) {
        return points;
    }
    double cx = 0.0;
    double cy = 0.0;
    for (const auto& p : points) {
        cx += p.x;
        cy += p.y;
    }
    cx /= static_cast<double>(points.size());
    cy /= static_cast<double>(points.size());

    std::vector<std::pair<double, Chromaticity>> byAngle;
    byAngle.reserve(points.size());
    for (const auto& p : points) {
        byAngle.emplace_back(std::atan2(p.y - cy, p.x - cx), p);
    }
    // Compares angles alone; the stable sort keeps points at equal angles, such as duplicates, in
    // their input order.
    std::stable_sort(byAngle.begin(), byAngle.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = byAngle[i].second;
    }
    return points;
}

}  // namespace qv::laser
