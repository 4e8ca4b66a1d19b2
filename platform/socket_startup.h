// Starting the system's sockets layer at a chosen version.
#pragma once

#include <cstdint>

#include "platform/result.h"

namespace qv::platform {

// Asks the sockets layer for version (major in the low byte, minor in the high byte, as
// Windows Sockets counts) and answers the version given, or the system's error code when the
// layer refuses. Where sockets need no start-up the version asked for is granted.
Result<std::uint16_t> startSockets(std::uint16_t version);

}  // namespace qv::platform
