// One controller that discovery has heard of.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"

namespace hsdsp {

struct DspTableEntry {
    // As announced, in the controller character set.
    AString name;
    // a.b.c.d as a * 2^24 + b * 2^16 + c * 2^8 + d; never 0 in the table.
    std::uint32_t address = 0;
    // The announcement's info word, unchanged.
    std::uint32_t info = 0;
    // Tick count at the entry's creation or last refresh.
    std::uint32_t lastSeen = 0;
};

}  // namespace hsdsp
