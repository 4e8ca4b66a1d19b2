#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "laser_output/color/cie_table.h"
#include "laser_output/color/color_calibration.h"
#include "laser_output/color/diode_matrix.h"

using namespace qv::laser;

namespace {

std::string setupError(ColorCalibration& c, const CalibrationInputs& in) {
    try {
        c.setup(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// xy to XYZ at Y = 1, written out here rather than taken from the code under test.
std::array<double, 3> primary(double x, double y) {
    return {x / y, 1.0, (1.0 - x - y) / y};
}

std::array<double, 9> primaries(std::array<double, 3> r, std::array<double, 3> g,
                                std::array<double, 3> b) {
    return {r[0], r[1], r[2], g[0], g[1], g[2], b[0], b[1], b[2]};
}

TEST(CalibrationSetup, RecomputesOnlyWhenAnInputChanges) {
    ColorCalibration c;
    // The default projector, without a target space.
    CalibrationInputs in{.rgbWavelengths = {638, 525, 445},
                         .yellowWavelength = 577,
                         .cyanWavelength = 488,
                         .rgbPowers = {8000, 8000, 8000},
                         .yellowPower = 6000,
                         .cyanPower = 5000};
    EXPECT_FALSE(c.setup(in)) << "the constructor already set up the default projector";
    in.rgbPowers[1] = 7000;
    EXPECT_TRUE(c.setup(in));
    EXPECT_FALSE(c.setup(in));
    // D65 from its chromaticity differs from the D65 constants in the last bits.
    in.whiteX = 0.312731454442856;
    in.whiteY = 0.32903341498845917;
    EXPECT_TRUE(c.setup(in));
}

TEST(CalibrationSetup, ZeroWhitePointMeansD65) {
    ColorCalibration c;
    EXPECT_EQ(c.whiteXyz(), (Vec3{0.950455, 1.0, 1.08875}));
    CalibrationInputs in;
    in.whiteX = 0.3457;  // D50
    in.whiteY = 0.3585;
    c.setup(in);
    EXPECT_NEAR(c.whiteXyz()[0], 0.3457 / 0.3585, 1e-15);
    EXPECT_NEAR(c.whiteXyz()[2], (1 - 0.3457 - 0.3585) / 0.3585, 1e-15);
}

TEST(CalibrationSetup, DefaultProjectorWhiteBalance) {
    // Weights and drive of the default diodes under D65, computed independently.
    const Vec3 w = whiteBalanceWeights({638, 525, 445}, {0.950455, 1.0, 1.08875});
    EXPECT_NEAR(w[0], 1.33604, 5e-6);
    EXPECT_NEAR(w[1], 0.91690, 5e-6);
    EXPECT_NEAR(w[2], 0.58130, 5e-6);

    // Red limits: the brightest white runs red at full power.
    ColorCalibration c;
    const Vec3 drive = multiply(c.whiteXyz(), c.matrixRgb());
    EXPECT_NEAR(drive[0], 8000, 1e-6);
    EXPECT_NEAR(drive[1], 8000 * 0.686285, 0.01);
    EXPECT_NEAR(drive[2], 8000 * 0.435093, 0.01);

    // Ascending angle about the centroid: blue, red, green.
    const auto& poly = c.gamutPolygonRgb();
    ASSERT_EQ(poly.size(), 3u);
    const auto chroma = [](int nm) {
        const CieRow r = cieColorMatching(nm);
        return std::pair{r[0] / (r[0] + r[1] + r[2]), r[1] / (r[0] + r[1] + r[2])};
    };
    EXPECT_EQ(std::pair(poly[0].x, poly[0].y), chroma(445));
    EXPECT_EQ(std::pair(poly[1].x, poly[1].y), chroma(638));
    EXPECT_EQ(std::pair(poly[2].x, poly[2].y), chroma(525));
}

TEST(CalibrationSetup, SrgbTargetMatrixMatchesIec61966) {
    ColorCalibration c;
    CalibrationInputs in;
    in.targetPrimaries = primaries(primary(0.64, 0.33), primary(0.30, 0.60), primary(0.15, 0.06));
    in.whiteX = 0.3127;
    in.whiteY = 0.3290;
    ASSERT_TRUE(c.setup(in));
    const Matrix3 iec{
        {{0.4124, 0.2126, 0.0193}, {0.3576, 0.7152, 0.1192}, {0.1805, 0.0722, 0.9505}}};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_NEAR(c.targetMatrix()[r][col], iec[r][col], 5e-4) << r << "," << col;
        }
    }
}

TEST(CalibrationSetup, WithoutTargetSpaceWhiteMapsToWhiteAlongDiodeRows) {
    ColorCalibration c;
    const Vec3 sum = multiply({1, 1, 1}, c.targetMatrix());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sum[i], c.whiteXyz()[i], 1e-12);
    }
    const int nm[] = {638, 525, 445};
    for (int row = 0; row < 3; ++row) {
        const CieRow cmf = cieColorMatching(nm[row]);
        const double k = c.targetMatrix()[row][1] / cmf[1];
        EXPECT_NEAR(c.targetMatrix()[row][0], k * cmf[0], 1e-12);
        EXPECT_NEAR(c.targetMatrix()[row][2], k * cmf[2], 1e-12);
    }
}

TEST(CalibrationSetup, UnfittedYellowAndCyanKeepTheirMatrices) {
    ColorCalibration c;
    const Matrix3 ygb = c.matrixYgb();
    const Matrix3 bgc = c.matrixBgc();
    const Matrix3 rgb = c.matrixRgb();

    CalibrationInputs in;
    in.rgbPowers[0] = 7000;
    in.yellowPower = 0;
    in.cyanPower = 0;
    ASSERT_TRUE(c.setup(in));
    EXPECT_NE(c.matrixRgb(), rgb);
    EXPECT_EQ(c.matrixYgb(), ygb);
    EXPECT_EQ(c.matrixBgc(), bgc);

    in.cyanPower = 4000;
    ASSERT_TRUE(c.setup(in));
    EXPECT_NE(c.matrixBgc(), bgc);
    EXPECT_EQ(c.matrixYgb(), ygb);
}

TEST(CalibrationSetup, FailuresNameTheCauseAndRepeatOnlyWhenInputsChange) {
    CalibrationInputs badRed;
    badRed.rgbWavelengths[0] = 900;
    CalibrationInputs noPower;
    noPower.rgbPowers = {0, 0, 0};
    CalibrationInputs badYellow;  // looked up even while yellow is not fitted
    badYellow.yellowWavelength = 300;
    badYellow.yellowPower = 0;
    CalibrationInputs cyanOnGreen;  // blue, green, cyan rows: two equal, so no inverse
    cyanOnGreen.cyanWavelength = 525;
    cyanOnGreen.yellowPower = 0;
    CalibrationInputs yellowOnGreen;  // yellow, green, blue with two equal rows
    yellowOnGreen.yellowWavelength = 525;
    CalibrationInputs cyanOnYellow;  // only the unused yellow, green, cyan triple degenerates
    cyanOnYellow.cyanWavelength = 577;
    CalibrationInputs lineOfPrimaries;  // blue halfway between red and green
    lineOfPrimaries.targetPrimaries =
        primaries(primary(0.64, 0.33), primary(0.30, 0.60), primary(0.47, 0.465));
    CalibrationInputs equalPrimaries;
    equalPrimaries.targetPrimaries =
        primaries(primary(0.64, 0.33), primary(0.64, 0.33), primary(0.15, 0.06));

    const std::string target =
        "Invalid target color space: the red, green and blue primaries must form a triangle and "
        "give finite values.";
    const std::pair<CalibrationInputs, std::string> cases[] = {
        {badRed, "Wavelength 900 is outside valid range (360-855)"},
        {noPower, "Invalid wavelength / power configuration for wavelengths=638, 525, 445."},
        {badYellow, "Wavelength 300 is outside valid range (360-855)"},
        {cyanOnGreen, "Invalid wavelength / power configuration for wavelengths=445, 525, 525."},
        {yellowOnGreen, "Invalid wavelength / power configuration for wavelengths=525, 525, 445."},
        {cyanOnYellow, "Invalid wavelength / power configuration for wavelengths=577, 525, 577."},
        {lineOfPrimaries, target},
        {equalPrimaries, target},
    };
    for (const auto& [in, text] : cases) {
        SCOPED_TRACE(text);
        ColorCalibration c;
        EXPECT_EQ(setupError(c, in), text);
        // The failed inputs were stored: the same call is no change and throws nothing.
        EXPECT_FALSE(c.setup(in));
        // Back to a good configuration recomputes and works again.
        EXPECT_TRUE(c.setup(CalibrationInputs{}));
    }
}

TEST(CalibrationSetup, NegativeWeightStillPassesWhenAnotherCandidateFits) {
    // With D65 the yellow, green, cyan triple gives a negative green weight.
    const Vec3 w = whiteBalanceWeights({577, 525, 488}, {0.950455, 1.0, 1.08875});
    EXPECT_LT(w[1], 0.0);
    EXPECT_NO_THROW(ColorCalibration{});
}

TEST(LargestFittingDrive, PicksTheBrightestCandidateWithinTheLimits) {
    const Vec3 limits{10, 10, 10};
    // Over the limit by more than 1e-4: refused; within it: taken.
    EXPECT_EQ(largestFittingDrive(limits, {10.0002, 1, 1}, {5, 5, 5}, {1, 1, 1}), (Vec3{5, 5, 5}));
    EXPECT_EQ(largestFittingDrive(limits, {10.00005, 1, 1}, {1, 1, 1}, {1, 1, 1}),
              (Vec3{10.00005, 1, 1}));
    // Equal sums: the first visited wins. Non-positive sums never win.
    EXPECT_EQ(largestFittingDrive(limits, {3, 3, 0}, {0, 3, 3}, {-1, 0, 0}), (Vec3{3, 3, 0}));
    EXPECT_EQ(largestFittingDrive(limits, {-1, 0, 0}, {0, 0, 0}, {-5, 1, 1}), (Vec3{0, 0, 0}));
}

}  // namespace
