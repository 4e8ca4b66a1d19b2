// Refactoring lock for the per-sample conversion. The expected values were captured from the
// plain first version of rgbToXyz / xyzToLaser, not computed independently: they pin today's
// results bit for bit so that speed work cannot change a single output. The conversion's
// correctness itself is tested against outside values in color_conversion_test.cpp.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "laser_output/color/color_calibration.h"

using namespace qv::laser;

namespace {

struct Projector {
    const char* name;
    double yellowPower;
    double cyanPower;
};

constexpr Projector kProjectors[] = {
    {"three", 0, 0}, {"yellow", 6000, 0}, {"cyan", 0, 5000}, {"five", 6000, 5000}};

// A target space wider than the diodes with its own white, so colours need mapping and the
// white is not D65.
std::array<double, 9> widePrimaries() {
    const auto xyz = [](double x, double y) { return std::array{x / y, 1.0, (1 - x - y) / y}; };
    const auto r = xyz(0.708, 0.292), g = xyz(0.170, 0.797), b = xyz(0.131, 0.046);
    return {r[0], r[1], r[2], g[0], g[1], g[2], b[0], b[1], b[2]};
}

enum class Target { kDiodes, kWide, kStrayWhite };
constexpr const char* kTargetNames[] = {"diodes", "wide", "stray white"};

// kStrayWhite puts the white point outside the red-green-blue triangle, which sends the gamut
// mapping down its rarer branches.
ColorCalibration calibrated(const Projector& p, Target target) {
    ColorCalibration c;
    const bool wide = target == Target::kWide;
    const double whiteX = wide ? 0.3127 : target == Target::kStrayWhite ? 0.1 : 0.0;
    const double whiteY = wide ? 0.3290 : target == Target::kStrayWhite ? 0.3 : 0.0;
    c.setup({.yellowPower = p.yellowPower,
             .cyanPower = p.cyanPower,
             .targetPrimaries = wide ? widePrimaries() : std::array<double, 9>{},
             .whiteX = whiteX,
             .whiteY = whiteY});
    return c;
}

// FNV-1a over the bit patterns; every NaN counts as one value, since which NaN comes out of
// an operation is not part of the results.
struct Digest {
    uint64_t value = 0xcbf29ce484222325u;
    void add(double d) {
        const uint64_t bits = std::isnan(d) ? 0x7ff8000000000000u : std::bit_cast<uint64_t>(d);
        for (int i = 0; i < 8; ++i) {
            value = (value ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3u;
        }
    }
    void add(const Vec3& v) {
        for (double d : v)
            add(d);
    }
    void add(const LaserDrive& d) {
        for (double l :
             {d.levels.red, d.levels.green, d.levels.blue, d.levels.yellow, d.levels.cyan}) {
            add(l);
        }
        add(d.mapped);
    }
};

// Pale, saturated, out-of-range and non-finite colours through both calls, and raw XYZ
// (spectral-like and degenerate) straight into xyzToLaser; a fixed seed and a generator whose
// output the standard fixes, so the spread is the same everywhere.
uint64_t conversionDigest(const ColorCalibration& c) {
    std::mt19937_64 random(20240607);
    const auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(random() >> 11) * 0x1p-53);
    };
    Digest digest;
    for (int i = 0; i < 4000; ++i) {
        Vec3 rgb{};
        switch (i % 5) {
            case 0:
                rgb = {uniform(0.05, 1), uniform(0.05, 1), uniform(0.05, 1)};
                break;
            case 1:
                rgb = {uniform(0, 0.15), uniform(0, 0.15), uniform(0, 0.15)};
                rgb[static_cast<size_t>(i / 5 % 3)] = uniform(0.5, 1);
                break;
            case 2:
                rgb = {uniform(-0.3, 2.5), uniform(-0.3, 2.5), uniform(-0.3, 2.5)};
                break;
            case 3: {
                const Vec3 xyz{uniform(-0.1, 1.2), uniform(-0.01, 1.2), uniform(-0.1, 1.6)};
                digest.add(c.xyzToLaser(xyz));
                continue;
            }
            default: {
                // Sparse extremes: zeros, a dominant channel, huge and non-finite values.
                const double picks[] = {0.0, 1.0, -1.0, 1e-12, 1e6, NAN, INFINITY};
                for (double& v : rgb) {
                    v = picks[random() % 7];
                }
            }
        }
        const Vec3 xyz = c.rgbToXyz(rgb[0], rgb[1], rgb[2]);
        digest.add(xyz);
        digest.add(c.xyzToLaser(xyz));
    }
    return digest.value;
}

std::string hexLevels(const DriveLevels& l) {
    char text[200];
    std::snprintf(text, sizeof text, "{%a, %a, %a, %a, %a}", l.red, l.green, l.blue, l.yellow,
                  l.cyan);
    return text;
}

bool sameBits(const DriveLevels& a, const DriveLevels& b) {
    const auto bits = [](const DriveLevels& l) {
        return std::array{std::bit_cast<uint64_t>(l.red), std::bit_cast<uint64_t>(l.green),
                          std::bit_cast<uint64_t>(l.blue), std::bit_cast<uint64_t>(l.yellow),
                          std::bit_cast<uint64_t>(l.cyan)};
    };
    return bits(a) == bits(b);
}

TEST(ConversionLock, SpreadOfColorsGivesTheCapturedResults) {
    // Per projector, per target.
    const uint64_t expected[std::size(kProjectors)][std::size(kTargetNames)] = {
        {0xdca7a03b2ce3a010u, 0xd37e610daa1ecb53u, 0xcc2bf787881748e9u},
        // Yellow with the stray white: recaptured once bright blues that fill blue to its power
        // no longer give NaN levels.
        {0x543d07ce28723d44u, 0xc170c00d53e5c5e8u, 0x8b73b32d944eb04cu},
        {0xb2f6224edff83e40u, 0x4aed0281a9b18da2u, 0xec687300f71fa90bu},
        {0x1d22edf5dbd1ae28u, 0x2441ab1f61fe3288u, 0xe178a64fa5596822u},
    };
    for (size_t p = 0; p < std::size(kProjectors); ++p) {
        for (size_t t = 0; t < std::size(kTargetNames); ++t) {
            const uint64_t got = conversionDigest(calibrated(kProjectors[p], Target(t)));
            EXPECT_EQ(got, expected[p][t]) << kProjectors[p].name << ", " << kTargetNames[t]
                                           << ": 0x" << std::hex << got << "u";
        }
    }
}

TEST(ConversionLock, NamedColorsGiveTheCapturedLevels) {
    const Vec3 colours[] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0},   {0, 1, 0},
                            {0, 0, 1}, {0, 1, 1}, {1, 0.8, 0}, {0.3, 0.5, 0.2}};
    // Per projector, per colour: red, green, blue, yellow, cyan, with the wide target space.
    const DriveLevels expected[std::size(kProjectors)][std::size(colours)] = {
        {{0x1p+0, 0x1.5f6bb67d07e14p-1, 0x1.bdb598c7301fcp-2, 0x0p+0, 0x0p+0},
         {0x1.0624dd2f1a9fdp-10, 0x1.67dad78a45828p-11, 0x1.c86808fd1ed8cp-12, 0x0p+0, 0x0p+0},
         {0x1.f5339b3a1d6bfp-1, 0x1.89590e8012609p-7, 0x1.c51ee2d0e5604p-37, 0x0p+0, 0x0p+0},
         {0x1.add91afed9d34p-4, 0x1.3aa5b41de4e6cp-1, 0x1.bcddcac083127p-37, 0x0p+0, 0x0p+0},
         {0x1.8d73333333333p-36, 0x1.87c520b71a4f7p-5, 0x1.bbc0453126934p-3, 0x0p+0, 0x0p+0},
         {0x1.327f07dcd6c9cp-6, 0x1.598fbd3dc615bp-1, 0x1.be195ac313393p-2, 0x0p+0, 0x0p+0},
         {0x1p+0, 0x1.efa44bcb49a1ep-2, 0x1.7fdeab39737f5p-36, 0x0p+0, 0x0p+0},
         {0x1.4cb3d87c5a3cap-2, 0x1.4bc892876567dp-2, 0x1.5a7b61471930cp-4, 0x0p+0, 0x0p+0}},
        {{0x1p+0, 0x1.f832cdceaffb2p-1, 0x1.fb8721160df2p-1, 0x1.ffffffffffffcp-1, 0x0p+0},
         {0x1.0624dd2f1a9fdp-10, 0x1.02264cb38d4d9p-10, 0x1.03dab0af21c38p-10,
          0x1.0624dd2f1a9fap-10, 0x0p+0},
         {0x1.f5339b3a1d6bfp-1, 0x0p+0, 0x1.8eebb2120942cp-12, 0x1.6eabb5f069cb4p-6, 0x0p+0},
         {0x1.add91afed9d34p-4, 0x1p+0, 0x1.005dd2cc5444bp-10, 0x1.d74839e44e948p-5, 0x0p+0},
         {0x1.8d73333333333p-36, 0x1.b674fc8fe739cp-4, 0x1.f0a1ee784372fp-2, 0x1.8d73078263ab6p-36,
          0x0p+0},
         {0x1.327f07dcd6c9cp-6, 0x1p+0, 0x1.4be3362a03b5ep-1, 0x1.e2cd55e0fab98p-8, 0x0p+0},
         {0x1p+0, 0x1.104e90345355p-1, 0x1.16841cb5f605cp-6, 0x1p+0, 0x0p+0},
         {0x1.4cb3d87c5a3cap-2, 0x1.1791970f86fbfp-1, 0x1.8f1556c60662fp-3, 0x1.4cb3d87c5a3c9p-2,
          0x0p+0}},
        {{0x1p+0, 0x1.5f6bb67d07e14p-1, 0x1.bdb598c7301fcp-2, 0x0p+0, 0x0p+0},
         {0x1.0624dd2f1a9fdp-10, 0x1.67dad78a45828p-11, 0x1.c86808fd1ed8cp-12, 0x0p+0, 0x0p+0},
         {0x1.f5339b3a1d6bfp-1, 0x1.89590e8012609p-7, 0x1.c51ee2d0e5604p-37, 0x0p+0, 0x0p+0},
         {0x1.add91afed9d34p-4, 0x1.3aa5b41de4e6cp-1, 0x1.bcddcac083127p-37, 0x0p+0, 0x0p+0},
         {0x0p+0, 0x0p+0, 0x1.1cafa4d75adcbp-2, 0x0p+0, 0x1.0b9453873616cp-1},
         {0x1.327f07dcd6c9cp-6, 0x1.598fbd3dc615bp-1, 0x1.be195ac313393p-2, 0x0p+0, 0x0p+0},
         {0x1p+0, 0x1.efa44bcb49a1ep-2, 0x1.7fdeab39737f5p-36, 0x0p+0, 0x0p+0},
         {0x1.4cb3d87c5a3cap-2, 0x1.4bc892876567dp-2, 0x1.5a7b61471930cp-4, 0x0p+0, 0x0p+0}},
        {{0x1p+0, 0x1.f832cdceaffb2p-1, 0x1.fb8721160df2p-1, 0x1.ffffffffffffcp-1, 0x0p+0},
         {0x1.0624dd2f1a9fdp-10, 0x1.02264cb38d4d9p-10, 0x1.03dab0af21c38p-10,
          0x1.0624dd2f1a9fap-10, 0x0p+0},
         {0x1.f5339b3a1d6bfp-1, 0x0p+0, 0x1.8eebb2120942cp-12, 0x1.6eabb5f069cb4p-6, 0x0p+0},
         {0x1.add91afed9d34p-4, 0x1p+0, 0x1.005dd2cc5444bp-10, 0x1.d74839e44e948p-5, 0x0p+0},
         {0x0p+0, 0x0p+0, 0x1.1cafa4d75adcbp-2, 0x0p+0, 0x1.0b9453873616cp-1},
         {0x1.327f07dcd6c9cp-6, 0x1p+0, 0x1.4be3362a03b5ep-1, 0x1.e2cd55e0fab98p-8, 0x0p+0},
         {0x1p+0, 0x1.104e90345355p-1, 0x1.16841cb5f605cp-6, 0x1p+0, 0x0p+0},
         {0x1.4cb3d87c5a3cap-2, 0x1.1791970f86fbfp-1, 0x1.8f1556c60662fp-3, 0x1.4cb3d87c5a3c9p-2,
          0x0p+0}},
    };
    for (size_t p = 0; p < std::size(kProjectors); ++p) {
        const ColorCalibration c = calibrated(kProjectors[p], Target::kWide);
        for (size_t i = 0; i < std::size(colours); ++i) {
            const Vec3& rgb = colours[i];
            const DriveLevels got = c.xyzToLaser(c.rgbToXyz(rgb[0], rgb[1], rgb[2])).levels;
            EXPECT_TRUE(sameBits(got, expected[p][i]))
                << kProjectors[p].name << " colour " << i << ": " << hexLevels(got);
        }
    }
}

}  // namespace
