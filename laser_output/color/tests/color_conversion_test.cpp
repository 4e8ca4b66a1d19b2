#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "laser_output/color/cie_table.h"
#include "laser_output/color/color_calibration.h"
#include "laser_output/color/color_space_chop.h"
#include "laser_output/color/gamut.h"

using namespace qv::laser;

namespace {

// White-balanced drive of the default diodes under D65 (red limits), computed independently.
constexpr double kWhiteGreen = 0.686285;
constexpr double kWhiteBlue = 0.435093;

ColorCalibration rgbOnly(std::array<double, 3> powers = {8000, 8000, 8000}, double whiteX = 0,
                         double whiteY = 0) {
    ColorCalibration c;
    c.setup({.rgbPowers = powers,
             .yellowPower = 0,
             .cyanPower = 0,
             .whiteX = whiteX,
             .whiteY = whiteY});
    return c;
}

Vec3 scaled(const CieRow& row, double k) {
    return {row[0] * k, row[1] * k, row[2] * k};
}

Chromaticity chroma(const Vec3& v) {
    const double s = v[0] + v[1] + v[2];
    return {v[0] / s, v[1] / s};
}

TEST(ColorConversion, WithoutTargetSpaceEachChannelDrivesItsOwnDiode) {
    // The target primaries are then the diodes themselves: (r, g, b) runs the diodes at
    // r, g and b times their share of the white-balanced drive.
    const ColorCalibration c = rgbOnly();
    const double rgb[][3] = {{1, 1, 1}, {0.5, 0.4, 0.3}, {0.9, 0.1, 0.6}};
    for (const auto& in : rgb) {
        const Vec3 xyz = c.rgbToXyz(in[0], in[1], in[2]);
        const LaserDrive out = c.xyzToLaser(xyz);
        EXPECT_EQ(out.mapped, xyz) << "inside the gamut, nothing moves";
        EXPECT_NEAR(out.levels.red, in[0], 1e-6);
        EXPECT_NEAR(out.levels.green, in[1] * kWhiteGreen, 1e-6);
        EXPECT_NEAR(out.levels.blue, in[2] * kWhiteBlue, 1e-6);
        EXPECT_EQ(out.levels.yellow, 0.0);
        EXPECT_EQ(out.levels.cyan, 0.0);
    }
}

TEST(ColorConversion, BlackBecomesAFaintWhite) {
    const ColorCalibration c = rgbOnly();
    const Vec3 xyz = c.rgbToXyz(0, 0, 0);
    EXPECT_NEAR(xyz[0], 0.950455e-3, 1e-15);
    EXPECT_EQ(xyz[1], 0.001);
    EXPECT_NEAR(xyz[2], 1.08875e-3, 1e-15);
    const DriveLevels l = c.xyzToLaser(xyz).levels;
    EXPECT_NEAR(l.red, 0.001, 1e-9);
    EXPECT_NEAR(l.green, 0.001 * kWhiteGreen, 1e-9);
    EXPECT_NEAR(l.blue, 0.001 * kWhiteBlue, 1e-9);
}

TEST(ColorConversion, TooBrightColorsScaleDownTogetherUntilTheBrightestIsFull) {
    const ColorCalibration c = rgbOnly();
    const double rgb[][3] = {{3, 3, 3}, {0.2, 3, 0.5}, {0.1, 0.2, 4}};
    for (const auto& in : rgb) {
        const DriveLevels l = c.xyzToLaser(c.rgbToXyz(in[0], in[1], in[2])).levels;
        const double wanted[] = {in[0], in[1] * kWhiteGreen, in[2] * kWhiteBlue};
        const double largest = std::max({wanted[0], wanted[1], wanted[2]});
        const double got[] = {l.red, l.green, l.blue};
        // The output channels are floats: the brightest lands on exactly 1 there.
        EXPECT_EQ(static_cast<float>(std::max({l.red, l.green, l.blue})), 1.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], wanted[i] / largest, 1e-6) << "hue kept, diode " << i;
        }
    }
}

TEST(ColorConversion, OutOfGamutKeepsLuminanceAndLandsJustInsideTheEdgeCrossed) {
    const ColorCalibration c = rgbOnly();
    // Spectral 500 nm lies beyond the green-blue edge of the default diodes.
    const Vec3 xyz = scaled(cieColorMatching(500), 0.5 / cieColorMatching(500)[1]);
    const LaserDrive out = c.xyzToLaser(xyz);
    EXPECT_DOUBLE_EQ(out.mapped[1], 0.5);

    // Where the line from D65 to 500 nm meets the edge from green to blue (Cramer's rule).
    const Chromaticity w{0.312731454442856, 0.32903341498845917};
    const Chromaticity p = chroma(xyz);
    const Chromaticity g = chroma(scaled(cieColorMatching(525), 1));
    const Chromaticity b = chroma(scaled(cieColorMatching(445), 1));
    // w + t (p - w) = g + s (b - g)
    const double a11 = p.x - w.x, a12 = -(b.x - g.x), a21 = p.y - w.y, a22 = -(b.y - g.y);
    const double r1 = g.x - w.x, r2 = g.y - w.y;
    const double t = (r1 * a22 - a12 * r2) / (a11 * a22 - a12 * a21);
    const Chromaticity edge{w.x + t * (p.x - w.x), w.y + t * (p.y - w.y)};

    const Chromaticity m = chroma(out.mapped);
    EXPECT_NEAR(m.x, edge.x, 1e-9);
    EXPECT_NEAR(m.y, edge.y, 1e-9);
    // Strictly on the inner side of the green-blue edge, though closer than the 1e-10 margin
    // the inside test asks for.
    EXPECT_GT((m.y - g.y) * (b.x - g.x) - (b.y - g.y) * (m.x - g.x), 0.0);
    EXPECT_NEAR(out.levels.red, 0.0, 1e-9) << "on the green-blue edge red has nothing to add";
    EXPECT_GT(out.levels.green, 0.0);
    EXPECT_GT(out.levels.blue, 0.0);
}

TEST(ColorConversion, CyanSideIsDrawnWithBlueGreenAndCyanOnly) {
    const ColorCalibration c;  // default projector: yellow and cyan fitted
    // Pure 488 nm maps to the cyan diode alone; its brightest white-free drive is 5000 mW.
    const std::pair<double, double> cases[] = {{0.4, 0.4}, {2.0, 1.0}};
    for (const auto& [k, cyan] : cases) {
        const DriveLevels l = c.xyzToLaser(scaled(cieColorMatching(488), k)).levels;
        EXPECT_EQ(l.red, 0.0);
        EXPECT_EQ(l.yellow, 0.0);
        EXPECT_NEAR(l.cyan, cyan, 1e-9);
        EXPECT_NEAR(l.green, 0.0, 1e-9);
        EXPECT_NEAR(l.blue, 0.0, 1e-9);
    }
    // A greenish cyan still takes the cyan path and mixes in green.
    const Vec3 mix{0.6 * cieColorMatching(488)[0] + 0.2 * cieColorMatching(525)[0],
                   0.6 * cieColorMatching(488)[1] + 0.2 * cieColorMatching(525)[1],
                   0.6 * cieColorMatching(488)[2] + 0.2 * cieColorMatching(525)[2]};
    const DriveLevels l = c.xyzToLaser(mix).levels;
    EXPECT_EQ(l.red, 0.0);
    EXPECT_EQ(l.yellow, 0.0);
    EXPECT_GT(l.green, 0.0);
    EXPECT_GT(l.cyan, 0.0);
}

TEST(ColorConversion, YellowIsAddedOnlyWhereItsShareIsPositive) {
    ColorCalibration c;
    c.setup({.yellowPower = 6000, .cyanPower = 0});

    // Cyan lies beyond the green-blue edge, opposite yellow: its yellow share is negative,
    // so only the red-green-blue rendering is left.
    const Vec3 cyan = scaled(cieColorMatching(488), 0.05);
    const Vec3 ygb = multiply(cyan, c.matrixYgb());
    ASSERT_LT(ygb[0], 0.0);
    const Vec3 rgb = multiply(cyan, c.matrixRgb());
    const DriveLevels l = c.xyzToLaserWithYellow(cyan);
    EXPECT_EQ(l.yellow, 0.0);
    EXPECT_EQ(l.red, 0.0) << "negative red share clamped";
    EXPECT_EQ(l.green, rgb[1] / 8000);
    EXPECT_EQ(l.blue, rgb[2] / 8000);

    // An orange gets yellow on top, every diode within its power.
    const DriveLevels o = c.xyzToLaser(c.rgbToXyz(1, 0.8, 0)).levels;
    EXPECT_GT(o.yellow, 0.0);
    for (double level : {o.red, o.green, o.blue, o.yellow}) {
        EXPECT_GE(level, 0.0);
        EXPECT_LE(level, 1.0 + 1e-12);
    }
    EXPECT_EQ(o.cyan, 0.0);
}

TEST(ColorConversion, BlueAtItsPowerWithoutYellowStaysFinite) {
    // A target colour space whose green lies far outside the diagram: its green maps to a
    // colour that fills blue to its power, a rounding above it, with a yellow share below
    // zero. Yellow then adds nothing, and there is no yellow blue to scale back: the levels
    // must not become 0 x infinity.
    const float values[8] = {221 / 255.0f, 1.0f,        1.0f,        -2.30191009e+38f,
                             45 / 255.0f,  45 / 255.0f, 13 / 255.0f, 46 / 255.0f};
    const char* names[] = {"rx", "ry", "gx", "gy", "bx", "by", "wx", "wy"};
    const float* samples[8];
    for (int i = 0; i < 8; ++i)
        samples[i] = &values[i];
    const qv::Result<ColorSpacePrimaries> parsed = parseColorSpaceChop({8, 1, names, samples});
    ASSERT_TRUE(parsed.ok()) << parsed.error().text;
    const ColorSpacePrimaries& target = *parsed;
    ColorCalibration c;
    CalibrationInputs inputs;  // the default projector
    inputs.targetPrimaries = target.primaryValues();
    inputs.whiteX = target.whiteX;
    inputs.whiteY = target.whiteY;
    c.setup(inputs);
    const DriveLevels l = c.xyzToLaser(c.rgbToXyz(0, 1, 0)).levels;
    EXPECT_NEAR(l.blue, 1.0, 1e-9);
    EXPECT_EQ(l.green, 0.0);
    EXPECT_EQ(l.yellow, 0.0);
    EXPECT_EQ(l.cyan, 0.0);
    EXPECT_NEAR(l.red, 0.0, 1e-9);
}

TEST(ColorConversion, DiodeWithoutPowerGetsLevelZero) {
    // A white point outside the diode triangle gives red a negative weight, so a projector
    // with no red power still calibrates; its red share must not become 0 / 0.
    const ColorCalibration c = rgbOnly({0, 8000, 8000}, 0.1, 0.3);
    for (const auto& rgb : {Vec3{0.3, 0.5, 0.2}, Vec3{1, 1, 1}, Vec3{0, 0, 0}, Vec3{5, 0, 0}}) {
        const DriveLevels l = c.xyzToLaser(c.rgbToXyz(rgb[0], rgb[1], rgb[2])).levels;
        EXPECT_EQ(l.red, 0.0);
        EXPECT_TRUE(std::isfinite(l.green) && std::isfinite(l.blue));
        EXPECT_LE(std::max(l.green, l.blue), 1.0);
    }
}

TEST(GamutPolygon, PointsOnAnEdgeCountAsOutside) {
    const std::vector<Chromaticity> triangle{{0, 0}, {1, 0}, {0, 1}};  // counter-clockwise
    const std::pair<Chromaticity, bool> cases[] = {
        {{0.2, 0.2}, true}, {{0.5, 0.5}, false}, {{0.5, 0}, false},
        {{0, 0}, false},    {{0.6, 0.6}, false}, {{0.2, 1e-11}, false},
    };
    // The per-sample form with its edges worked out beforehand must agree on every case.
    const GamutPolygon<3> fixed{std::span<const Chromaticity, 3>(triangle)};
    for (const auto& [point, inside] : cases) {
        EXPECT_EQ(isInsideConvexPolygon(point, triangle), inside) << point.x << "," << point.y;
        EXPECT_EQ(fixed.contains(point), inside) << point.x << "," << point.y;
    }
    EXPECT_FALSE(isInsideConvexPolygon({0.2, 0.2}, std::vector<Chromaticity>{{0, 0}, {1, 0}}));
}

}  // namespace
