/*
 * Times ColorCalibration's conversion from RGB through XYZ to drive levels, for four projectors
 * with in-gamut and saturated colours. convert sets up the calibration and its input before the
 * timed loop, so only the two conversion calls and the stepping through the input are measured. A
 * separate benchmark prices two chromaticity lookups.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "chromaticity.h"
#include "cie_table.h"
#include "color_calibration.h"

namespace {

struct Projector {
    double yellowPower;
    double cyanPower;
};

// A power of 0 stands for a projector without that diode.
constexpr Projector kThree{0, 0};
constexpr Projector kYellow{6000, 0};
constexpr Projector kCyan{0, 5000};
constexpr Projector kFive{6000, 5000};

// A wide target space (primaries far outside the diodes) so saturated colours need mapping.
std::array<double, 9> widePrimaries() {
    const auto xyz = [](double x, double y) { return chromaticityToXyz(x, y, 1.0); };
    const Vec3 r = xyz(0.708, 0.292), g = xyz(0.170, 0.797), b = xyz(0.131, 0.046);
    return {r[0], r[1], r[2], g[0], g[1], g[2], b[0], b[1], b[2]};
}

std::vector<Vec3> colours(bool saturated) {
    // Seeded with a constant, so runs and projectors are timed on the same colours.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> any(0.05, 1.0);
    std::uniform_real_distribution<double> low(0.0, 0.15);
    std::vector<Vec3> out(4096);
    for (size_t i = 0; i < out.size(); ++i) {
        if (saturated) {
            out[i] = {low(random), low(random), low(random)};
            // The full channel moves on with i: red, green, blue, then red again.
            out[i][i % 3] = 1.0;
        } else {
            out[i] = {any(random), any(random), any(random)};
        }
    }
    return out;
}

void convert(benchmark::State& state, Projector projector, bool saturated) {
    ColorCalibration calibration;
    // 525 and 445 are also the wavelengths in cyanSideLookups; change them together.
    calibration.setup({638, 525, 445}, 577, 488, {8000, 8000, 8000}, projector.yellowPower,
                      projector.cyanPower, saturated ? widePrimaries() : std::array<double, 9>{}, 0,
                      0);
    const std::vector<Vec3> input = colours(saturated);
    size_t i = 0;
    for (auto _ : state) {
        const Vec3& c = input[i];
        // Works as a wrap only while the input's size is a power of two, here 4096.
        i = (i + 1) & (input.size() - 1);
        const Vec3 xyz = calibration.rgbToXyz(c[0], c[1], c[2]);
        // Keeps the levels in use, or the compiler could drop the conversion.
        benchmark::DoNotOptimize(calibration.xyzToLaser(xyz).levels);
    }
    state.SetItemsProcessed(state.iterations());
}

// What the cyan side test would cost per point if it looked the diodes up each time.
void cyanSideLookups(benchmark::State& state) {
    int32_t green = 525;
    int32_t blue = 445;
    for (auto _ : state) {
        benchmark::DoNotOptimize(green);
        benchmark::DoNotOptimize(blue);
        benchmark::DoNotOptimize(xyzToChromaticity(cieColorMatching(green)));
        benchmark::DoNotOptimize(xyzToChromaticity(cieColorMatching(blue)));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// The second argument becomes part of the reported name, as in convert/three_in_gamut, so renaming
// it breaks filters that use it.
BENCHMARK_CAPTURE(convert, three_in_gamut, kThree, false);
BENCHMARK_CAPTURE(convert, three_saturated, kThree, true);
BENCHMARK_CAPTURE(convert, yellow_in_gamut, kYellow, false);
BENCHMARK_CAPTURE(convert, yellow_saturated, kYellow, true);
BENCHMARK_CAPTURE(convert, cyan_in_gamut, kCyan, false);
BENCHMARK_CAPTURE(convert, cyan_saturated, kCyan, true);
BENCHMARK_CAPTURE(convert, five_in_gamut, kFive, false);
BENCHMARK_CAPTURE(convert, five_saturated, kFive, true);
BENCHMARK(cyanSideLookups);

BENCHMARK_MAIN();
