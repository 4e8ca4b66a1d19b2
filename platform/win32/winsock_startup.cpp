/*
 * A function-local static runs WSAStartup on the first call, even when threads race.
 */
#include "platform/win32/winsock_startup.h"

#include <winsock2.h>

namespace qv::platform::win32 {

void startWinsockOnce() {
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    (void)started;
}

}  // namespace qv::platform::win32
