#include "lookup_curve.h"

#include <cstddef>
#include <cstdint>

namespace qv::laser {

std::vector<float> readLookupCurve(const TD::OP_CHOPInput* chop, float lower, float upper) {
    std::vector<float> curve;
    if (chop == nullptr || chop->numChannels <= 0 || chop->numSamples <= 0 ||
        chop->channelData == nullptr) {
        return curve;
    }
    const float* samples = chop->getChannelData(0);
    if (samples == nullptr) {
        return curve;
    }
    curve.reserve(static_cast<std::size_t>(chop->numSamples));
    for (std::int32_t i = 0; i < chop->numSamples; ++i) {
        const float v = samples[i];
        // Written so that NaN fails every comparison and lands on the lower bound.
        curve.push_back(v > upper ? upper : (v >= lower ? v : lower));
    }
    return curve;
}

}  // namespace qv::laser
