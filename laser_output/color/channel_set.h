// A CHOP's channels as plain arrays, as the operator hands them over: numChannels names and
// sample lists of numSamples values each. Either array may be missing.
#pragma once

#include <cstdint>

namespace qv::laser {

struct ChannelSet {
    int32_t numChannels = 0;
    int32_t numSamples = 0;
    const char* const* names = nullptr;
    const float* const* samples = nullptr;
};

}  // namespace qv::laser
