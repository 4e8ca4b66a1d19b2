/*
 * Needs no start-up here, so any version asked for is granted.
 */
#include "platform/socket_startup.h"

namespace qv::platform {

Result<std::uint16_t> startSockets(std::uint16_t version) {
    return version;
}

}  // namespace qv::platform
