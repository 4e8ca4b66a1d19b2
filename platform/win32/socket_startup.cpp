#include "platform/socket_startup.h"

#include <winsock2.h>

namespace qv::platform {

bool startSockets(std::uint16_t version, std::uint16_t& granted) {
    WSADATA data{};
    if (WSAStartup(version, &data) != 0)
        return false;
    granted = data.wVersion;
    return true;
}

}  // namespace qv::platform
