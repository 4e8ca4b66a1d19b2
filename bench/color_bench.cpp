/*
 * Times the conversion of RGB colours through XYZ to drive levels, with ColorCalibration and with
 * first_version::Calibration, over four projectors and two kinds of colour. Each benchmark gets
 * its calibrations and input from makeSetup, which sets up the library's calibration and builds
 * the first version from it, so both work from the same matrices and polygons. main calls
 * sameResults before it starts the benchmark library, and a mismatch ends the program with exit
 * code 1 and no timings.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/color_first_version.h"
#include "laser_output/color/chromaticity.h"
#include "laser_output/color/cie_table.h"
#include "laser_output/color/color_calibration.h"

using namespace qv::laser;

namespace {

// Powers of the optional diodes, in the unit of kRgbPowers; the first version takes 0 as not
// fitted.
struct Projector {
    double yellowPower;
    double cyanPower;
};

// Between them these reach the RGB path, the yellow path, the cyan side test alone, and the side
// test that falls through to yellow.
constexpr Projector kThree{0, 0};
constexpr Projector kYellow{6000, 0};
constexpr Projector kCyan{0, 5000};
constexpr Projector kFive{6000, 5000};
constexpr Vec3 kRgbPowers{8000, 8000, 8000};

// A wide target space (primaries far outside the diodes) so saturated colours need mapping.
std::array<double, 9> widePrimaries() {
    const auto xyz = [](double x, double y) { return chromaticityToXyz(x, y, 1.0); };
    const Vec3 r = xyz(0.708, 0.292), g = xyz(0.170, 0.797), b = xyz(0.131, 0.046);
    // X, Y and Z of one primary after another: red at 0 to 2, green at 3 to 5, blue at 6 to 8.
    return {r[0], r[1], r[2], g[0], g[1], g[2], b[0], b[1], b[2]};
}

std::vector<Vec3> colours(bool saturated) {
    // The fixed seed gives both versions and the comparison the same colours on each call.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> any(0.05, 1.0);
    std::uniform_real_distribution<double> low(0.0, 0.15);
    // The size must stay a power of two, because run wraps its index with a mask.
    std::vector<Vec3> out(4096);
    for (size_t i = 0; i < out.size(); ++i) {
        if (saturated) {
            out[i] = {low(random), low(random), low(random)};
            // One channel in turn is full and the others stay below 0.15: i = 4 gives 4 % 3 = 1, a
            // green.
            out[i][i % 3] = 1.0;
        } else {
            out[i] = {any(random), any(random), any(random)};
        }
    }
    return out;
}

struct Setup {
    ColorCalibration calibration;
    first_version::Calibration first;
    std::vector<Vec3> input;
};

Setup makeSetup(Projector projector, bool saturated) {
    ColorCalibration calibration;
    calibration.setup({.rgbPowers = {kRgbPowers[0], kRgbPowers[1], kRgbPowers[2]},
                       .yellowPower = projector.yellowPower,
                       .cyanPower = projector.cyanPower,
                       .targetPrimaries = saturated ? widePrimaries() : std::array<double, 9>{}});
    // Must follow setup, since the constructor copies the matrices, polygons and white point as
    // they are now. 525 and 445 are the green and blue wavelengths for its cyan side test.
    const first_version::Calibration first(calibration, kRgbPowers, projector.yellowPower,
                                           projector.cyanPower, 525, 445);
    return {calibration, first, colours(saturated)};
}

// Out of line so that an instruction count (callgrind) can attribute the loop to one version.
template <class Calibration>
[[gnu::noinline]] void run(benchmark::State& state, const Calibration& calibration,
                           const std::vector<Vec3>& input) {
    size_t i = 0;
    for (auto _ : state) {
        const Vec3& c = input[i];
        // Wraps without a division: after 4095 comes 4096 & 4095 = 0.
        i = (i + 1) & (input.size() - 1);
        const Vec3 xyz = calibration.rgbToXyz(c[0], c[1], c[2]);
        benchmark::DoNotOptimize(calibration.xyzToLaser(xyz).levels);
    }
    state.SetItemsProcessed(state.iterations());
}

void convert(benchmark::State& state, Projector projector, bool saturated) {
    const Setup s = makeSetup(projector, saturated);
    run(state, s.calibration, s.input);
}

void convertFirstVersion(benchmark::State& state, Projector projector, bool saturated) {
    const Setup s = makeSetup(projector, saturated);
    run(state, s.first, s.input);
}

// A speed-up only counts when the results are the same: compare both versions bit for bit on
// every benchmarked input before timing anything.
bool sameResults() {
    for (const Projector p : {kThree, kYellow, kCyan, kFive}) {
        for (const bool saturated : {false, true}) {
            const Setup s = makeSetup(p, saturated);
            for (const Vec3& c : s.input) {
                const Vec3 a = s.calibration.rgbToXyz(c[0], c[1], c[2]);
                const Vec3 b = s.first.rgbToXyz(c[0], c[1], c[2]);
                const LaserDrive da = s.calibration.xyzToLaser(a);
                const LaserDrive db = s.first.xyzToLaser(b);
                // memcmp also tells 0.0 from -0.0, which == would not. The members are compared
                // one by one, so padding between them cannot cause a mismatch.
                if (std::memcmp(&a, &b, sizeof a) != 0 ||
                    std::memcmp(&da.levels, &db.levels, sizeof da.levels) != 0 ||
                    std::memcmp(&da.mapped, &db.mapped, sizeof da.mapped) != 0) {
                    std::fprintf(stderr, "results differ for (%g, %g, %g)\n", c[0], c[1], c[2]);
                    return false;
                }
            }
        }
    }
    return true;
}

// What the cyan side test would cost per point if it looked the diodes up each time.
void cyanSideLookups(benchmark::State& state) {
    // Plain variables passed through DoNotOptimize, so the compiler cannot treat the wavelengths
    // as constants and move the lookups out of the loop.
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

// The function must take a state, a Projector and the saturated flag. The last line has no
// semicolon because the use supplies it.
#define QV_CONVERT_CASES(function)                                \
    BENCHMARK_CAPTURE(function, three_in_gamut, kThree, false);   \
    BENCHMARK_CAPTURE(function, three_saturated, kThree, true);   \
    BENCHMARK_CAPTURE(function, yellow_in_gamut, kYellow, false); \
    BENCHMARK_CAPTURE(function, yellow_saturated, kYellow, true); \
    BENCHMARK_CAPTURE(function, cyan_in_gamut, kCyan, false);     \
    BENCHMARK_CAPTURE(function, cyan_saturated, kCyan, true);     \
    BENCHMARK_CAPTURE(function, five_in_gamut, kFive, false);     \
    BENCHMARK_CAPTURE(function, five_saturated, kFive, true)

QV_CONVERT_CASES(convert);
QV_CONVERT_CASES(convertFirstVersion);
BENCHMARK(cyanSideLookups);

int main(int argc, char** argv) {
    if (!sameResults()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so a mistyped one is still there and stops
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
