/*
 * Turns a channel set into a target colour space, or into a refusal whose text gives the reason.
 * The checks on count, sample storage and names come first, so the later steps can index eight
 * channels by fixed position. The first samples are then widened to double, the white point is
 * range-checked, and near-zero values are replaced by the settings record's own markers or by D65.
 */
#include "laser_output/color/color_space_chop.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "laser_output/color/chromaticity.h"
#include "laser_output/color/fixed_text.h"

namespace qv::laser {

namespace {

constexpr int kChannelCount = 8;
constexpr std::array<const char*, kChannelCount> kChannelNames{"rx", "ry", "gx", "gy",
                                                               "bx", "by", "wx", "wy"};

qv::Error<> refused(std::string text) {
    return {0, std::move(text)};
}

}  // namespace

qv::Result<ColorSpacePrimaries> parseColorSpaceChop(const ChannelSet& chop) {
    if (chop.numChannels != kChannelCount) {
        return refused("Must contain exactly " + std::to_string(kChannelCount) +
                       " channels (rx,ry,gx,gy,bx,by,wx,wy). Found " +
                       std::to_string(chop.numChannels) + " channels.");
    }
    if (chop.numSamples <= 0 || chop.samples == nullptr) {
        return refused("Contains no data samples.");
    }
    for (int i = 0; i < kChannelCount; ++i) {
        // A null name table or a null entry counts as an empty name, so it is refused like any
        // other mismatch. Order matters as well as spelling: "ry" in channel 0 is refused even if
        // "rx" follows.
        const char* name = chop.names != nullptr ? chop.names[i] : nullptr;
        const std::string actual = name != nullptr ? name : "";
        if (actual != kChannelNames[i]) {
            return refused("Channel " + std::to_string(i) + " must be '" + kChannelNames[i] +
                           "', found '" + actual + "'.");
        }
    }

    std::array<double, kChannelCount> v{};
    for (int i = 0; i < kChannelCount; ++i) {
        const float* samples = chop.samples[i];
        if (samples == nullptr) {
            return refused("Contains no data samples.");
        }
        v[i] = static_cast<double>(samples[0]);
    }
    // Non-finite values need no test of their own: the white point's bounds refuse them here,
    // and primaries are judged by the colour setup, which only runs with conversion on.
    const auto [rx, ry, gx, gy, bx, by, wx, wy] = v;
    ColorSpacePrimaries out;
    // The bounds are stated positively and then negated because comparisons with NaN are false,
    // which makes NaN land in the refusal. As an example, (0.7, 0.4) is refused because its sum is
    // 1.1.
    if (!(wx >= 0.0 && wx <= 1.0 && wy >= 0.0 && wy <= 1.0 && wx + wy <= 1.0)) {
        return refused("Invalid white point chromaticity coordinates: wx=" + formatFixed(wx) +
                       ", wy=" + formatFixed(wy) + ". Must satisfy: wx,wy >= 0 and wx+wy <= 1.");
    }

    // All six must be near zero to mean no target space; a single larger coordinate sends all
    // three primaries through the conversion.
    const bool noPrimaries = std::abs(rx) < 1e-5 && std::abs(ry) < 1e-5 && std::abs(gx) < 1e-5 &&
                             std::abs(gy) < 1e-5 && std::abs(bx) < 1e-5 && std::abs(by) < 1e-5;
    if (noPrimaries) {
        out.red = {};
        out.green = {};
        out.blue = {};
    } else {
        out.red = chromaticityToXyz(rx, ry, 1.0);
        out.green = chromaticityToXyz(gx, gy, 1.0);
        out.blue = chromaticityToXyz(bx, by, 1.0);
    }

    // A white point of (0, 0) passes the range check above, so it is resolved here and callers
    // receive D65's actual coordinates.
    if (std::abs(wx) < 1e-5 && std::abs(wy) < 1e-5) {
        const Chromaticity d65 = xyzToChromaticity(kD65Xyz);
        out.whiteX = d65.x;
        out.whiteY = d65.y;
    } else {
        out.whiteX = wx;
        out.whiteY = wy;
    }
    return out;
}

}  // namespace qv::laser
