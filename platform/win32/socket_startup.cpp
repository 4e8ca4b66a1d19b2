#include "platform/socket_startup.h"

#include <winsock2.h>

#include <string>

#include "platform/win32/win32_text.h"

namespace qv::platform {

Result<std::uint16_t> startSockets(std::uint16_t version) {
    WSADATA data{};
    // WSAStartup answers its error itself; WSAGetLastError is not set up before it succeeds.
    if (const int code = WSAStartup(version, &data); code != 0) {
        return Error<>{code,
                       "WSAStartup: " + win32::systemMessage(static_cast<unsigned long>(code))};
    }
    return data.wVersion;
}

}  // namespace qv::platform
