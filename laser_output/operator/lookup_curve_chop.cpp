#include "laser_output/operator/lookup_curve_chop.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::laser {

LookupCurve readLookupCurve(const TD::OP_CHOPInput* chop, const LookupCurve& previous, float lower,
                            float upper) {
    if (chop == nullptr || chop->numChannels <= 0 || chop->numSamples <= 0 ||
        chop->channelData == nullptr) {
        return {};
    }
    const float* samples = chop->getChannelData(0);
    if (samples == nullptr) {
        return {};
    }
    const std::size_t n = static_cast<std::size_t>(chop->numSamples);
    // Written so that NaN fails every comparison and lands on the lower bound.
    const auto clamped = [lower, upper](float v) {
        return v > upper ? upper : (v >= lower ? v : lower);
    };
    if (previous.size() == n) {
        const std::span<const float> kept = previous.values();
        std::size_t i = 0;
        // Bit for bit: 0 and -0 scale a colour to zeros of different signs.
        while (i < n && std::bit_cast<std::uint32_t>(clamped(samples[i])) ==
                            std::bit_cast<std::uint32_t>(kept[i]))
            ++i;
        if (i == n)
            return previous;
    }
    std::vector<float> curve(n);
    for (std::size_t i = 0; i < n; ++i)
        curve[i] = clamped(samples[i]);
    return curve;
}

}  // namespace qv::laser
