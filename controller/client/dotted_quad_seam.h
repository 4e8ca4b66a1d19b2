// Stands in for the socket layer's dotted-quad format until it lands.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"
#include "controller/system/format.h"

namespace hsdsp {

inline AString FormatDottedQuad(std::uint32_t address) {
    return FormatAString("%d.%d.%d.%d", static_cast<std::int32_t>(address >> 24),
                         static_cast<std::int32_t>((address >> 16) & 255),
                         static_cast<std::int32_t>((address >> 8) & 255),
                         static_cast<std::int32_t>(address & 255));
}

}  // namespace hsdsp
