// Starting the system's sockets layer at a chosen version.
#pragma once

#include <cstdint>

namespace qv::platform {

// Asks the sockets layer for version (major in the low byte, minor in the high byte, as
// Windows Sockets counts); granted gets the version given. False when the layer refuses. Where
// sockets need no start-up the version asked for is granted.
bool startSockets(std::uint16_t version, std::uint16_t& granted);

}  // namespace qv::platform
