/*
 * Measures, searches and evens out a set of channels whose sample vectors may differ in length.
 */
#include "host/chop_channels.h"

#include <algorithm>

namespace qv::host {

int32_t ChopChannels::numSamples() const {
    size_t longest = 0;
    for (const auto& channel : channels)
        longest = std::max(longest, channel.samples.size());
    return static_cast<int32_t>(std::min<size_t>(longest, INT32_MAX));
}

const ChopChannel* ChopChannels::find(const std::string& name) const {
    // add() accepts duplicate names, and the first match in order wins.
    for (const auto& channel : channels) {
        if (channel.name == name)
            return &channel;
    }
    return nullptr;
}

// Lengths 3 and 5 both become 5; with no channels nothing happens.
void ChopChannels::padToLongest() {
    const auto length = static_cast<size_t>(numSamples());
    for (auto& channel : channels)
        channel.samples.resize(length, 0.0f);
}

}  // namespace qv::host
