// The colour-space CHOP as the operator hands it over: any channel count, sample count, names
// and values, missing arrays included. Oracles: a refused CHOP leaves the colour space exactly
// as it was; an accepted one has the eight names, a white point inside the chromaticity
// triangle (D65 for 0, 0) and primaries as an independent conversion computes them; a colour
// setup that accepts those primaries converts every colour to finite drive levels.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "laser_output/color/color_calibration.h"
#include "laser_output/color/color_space_chop.h"

using namespace qv::laser;
using qv::fuzz::check;
using qv::fuzz::FuzzBytes;

namespace {

const char* const kNames[] = {"rx", "ry", "gx", "gy", "bx", "by", "wx", "wy"};

bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b ||
           std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// x, y with luminance 1 in XYZ, as the CIE defines it; X and Z 0 for y near 0.
std::array<double, 3> expectedXyz(double x, double y) {
    if (!(std::fabs(y) > 1e-10)) {
        return {0.0, 1.0, 0.0};
    }
    return {x / y, 1.0, (1.0 - x - y) / y};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const uint8_t shape = in.u8();
    const int32_t channels = shape & 1 ? static_cast<int32_t>(in.u8() % 12) : 8;
    const int32_t samples = shape & 2 ? in.i32() : 1 + in.u8() % 4;
    std::vector<std::string> names(static_cast<std::size_t>(channels));
    std::vector<const char*> namePointers;
    std::vector<std::vector<float>> values(static_cast<std::size_t>(channels));
    std::vector<const float*> valuePointers;
    for (int32_t i = 0; i < channels; ++i) {
        const auto name = static_cast<std::size_t>(i);
        const uint8_t kind = in.u8();
        if (kind % 16 == 0) {
            const auto text = in.take(in.u8() % 8);
            names[name].assign(text.begin(), text.end());
        } else {
            names[name] = kNames[i % 8];
        }
        namePointers.push_back(kind % 16 == 1 ? nullptr : names[name].c_str());
        values[name].resize(static_cast<std::size_t>(std::max(samples, 1) % 8 + 1));
        for (float& v : values[name]) {
            v = kind & 16 ? in.f32() : static_cast<float>(in.u8()) / 255.0f;
        }
        valuePointers.push_back(kind % 16 == 2 ? nullptr : values[name].data());
    }
    const uint8_t arrays = in.u8();
    ChannelSet chop{channels, samples, arrays & 1 ? nullptr : namePointers.data(),
                    arrays & 2 ? nullptr : valuePointers.data()};
    if (channels == 0) {
        chop.names = nullptr;
        chop.samples = nullptr;
    }

    const qv::Result<ColorSpacePrimaries> answer = parseColorSpaceChop(chop);
    if (!answer) {
        check(!answer.error().text.empty(), "a refusal says why");
        return 0;
    }
    const ColorSpacePrimaries& parsed = *answer;
    check(channels == 8 && samples > 0 && chop.names && chop.samples, "the CHOP had its data");
    std::array<double, 8> v{};
    for (std::size_t i = 0; i < 8; ++i) {
        // As C texts: a name given with a 0 byte inside ends there.
        check(namePointers[i] != nullptr && std::strcmp(namePointers[i], kNames[i]) == 0,
              "the eight channel names");
        v[i] = values[i][0];
    }
    const double wx = v[6];
    const double wy = v[7];
    check(wx >= 0 && wy >= 0 && wx + wy <= 1, "the white point lies in the triangle");
    const bool d65 = std::fabs(wx) < 1e-5 && std::fabs(wy) < 1e-5;
    check(d65 ? std::fabs(parsed.whiteX - 0.3127) < 1e-3 && std::fabs(parsed.whiteY - 0.3290) < 1e-3
              : parsed.whiteX == wx && parsed.whiteY == wy,
          "the white point as given, or D65");
    bool anyPrimary = false;
    for (std::size_t i = 0; i < 6; ++i) {
        anyPrimary = anyPrimary || !(std::fabs(v[i]) < 1e-5);
    }
    const std::array<double, 3>* primaries[] = {&parsed.red, &parsed.green, &parsed.blue};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::array<double, 3> expected =
            anyPrimary ? expectedXyz(v[2 * k], v[2 * k + 1]) : std::array<double, 3>{};
        for (std::size_t c = 0; c < 3; ++c) {
            check(same((*primaries[k])[c], expected[c]), "primaries as the CIE converts them");
        }
    }

    // The colour setup judges the primaries: what it accepts must drive the diodes finitely.
    ColorCalibration calibration;
    try {
        CalibrationInputs inputs;
        inputs.targetPrimaries = parsed.primaryValues();
        inputs.whiteX = parsed.whiteX;
        inputs.whiteY = parsed.whiteY;
        calibration.setup(inputs);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const std::array<double, 3>& rgb : std::initializer_list<std::array<double, 3>>{
             {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.25, 0.125}, {0, 0, 0}}) {
        const LaserDrive drive =
            calibration.xyzToLaser(calibration.rgbToXyz(rgb[0], rgb[1], rgb[2]));
        const DriveLevels& l = drive.levels;
        check(std::isfinite(l.red) && std::isfinite(l.green) && std::isfinite(l.blue) &&
                  std::isfinite(l.yellow) && std::isfinite(l.cyan),
              "an accepted colour space gives finite drive levels");
    }
    return 0;
}
