// The LaserSampleStream channel layout and rate that the operator reports to the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::laser {

// Upper bound on the channel count, whatever Outputpadding says: a host that does not
// clamp could otherwise ask for millions of pad channels.
inline constexpr std::int32_t kMaxOutputChannels = 1024;

// x, y, r, g, b, the extra channel of the Outputformat menu index (1 dgc, 2 yellow, 3 l;
// anything else none), then pad0, pad1, ... until there are `padding` channels.
std::vector<std::string> outputChannelNames(std::int32_t formatIndex, std::int32_t padding);

// Samples per second of an Outputrate menu index: 1 is 96000, 2 is 192000, else 48000.
std::int32_t sampleRateOfMenuIndex(std::int32_t index);

}  // namespace qv::laser
