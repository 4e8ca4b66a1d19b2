#include "platform/socket_startup.h"

namespace qv::platform {

bool startSockets(std::uint16_t version, std::uint16_t& granted) {
    granted = version;
    return true;
}

}  // namespace qv::platform
