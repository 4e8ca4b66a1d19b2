/*
 * Turns two menu indices into plain values: a list of channel names and a sample rate. Neither
 * function keeps state, and an index without a case gets a default instead of an error.
 */
#include "laser_output/operator/channel_layout.h"

#include <algorithm>

namespace qv::laser {

std::vector<std::string> outputChannelNames(std::int32_t formatIndex, std::int32_t padding) {
    std::vector<std::string> names{"x", "y", "r", "g", "b"};
    switch (formatIndex) {
        case 1:
            names.emplace_back("dgc");
            break;
        case 2:
            names.emplace_back("yellow");
            break;
        case 3:
            names.emplace_back("l");
            break;
        default:
            break;
    }
    // Padding is a minimum total, not a number of extra channels: format 1 with padding 8 gives
    // six names plus pad0 and pad1, while padding 3 or a negative value removes nothing.
    const auto target = static_cast<std::size_t>(std::clamp(padding, 0, kMaxOutputChannels));
    for (std::size_t i = 0; names.size() < target; ++i) {
        names.push_back("pad" + std::to_string(i));
    }
    return names;
}

std::int32_t sampleRateOfMenuIndex(std::int32_t index) {
    switch (index) {
        case 1:
            return 96000;
        case 2:
            return 192000;
        default:
            return 48000;
    }
}

}  // namespace qv::laser
