// Streams found in the input CHOP by their channel names (x, y, r, g, b, optionally numbered).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CPlusPlus_Common.h"

namespace qv::glowscope {

struct StreamChannels {
    int32_t stream = 0;
    int32_t x = 0;
    int32_t y = -1;
    int32_t r = -1;
    int32_t g = -1;
    int32_t b = -1;

    bool isComplete() const { return x >= 0 && y >= 0 && r >= 0 && g >= 0 && b >= 0; }
    bool operator==(const StreamChannels&) const = default;
};

// Keeps the ASCII letters of a channel name, lower-cased; every other byte (digits,
// punctuation, UTF-8 sequences) is dropped. Bytes are tested as unsigned values, so the
// result never depends on the locale.
std::string lettersToLower(std::string_view name);

// Cuts the channel list into streams at every channel that reduces to "x". Reads only
// the channel count and names; a missing name array or a null name counts as empty.
std::vector<StreamChannels> findStreams(const OP_CHOPInput& input);

}  // namespace qv::glowscope
