// IPv4 addresses as dotted texts. An address is a host-order number, a.b.c.d being
// a * 2^24 + b * 2^16 + c * 2^8 + d.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"

namespace hsdsp {

// Four decimal parts separated by full stops, each staying below 256 after every digit
// (leading zeros allowed, an empty part is 0), the fourth ending the text; anything else, and
// a null text, gives 0.
std::uint32_t ParseDottedQuad(const char* text);
AString FormatDottedQuad(std::uint32_t address);

}  // namespace hsdsp
