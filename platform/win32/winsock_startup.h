// Winsock must be started before the first socket call of a process.
#pragma once

namespace qv::platform::win32 {

// Calls WSAStartup once per process; the reference is kept until the process ends.
void startWinsockOnce();

}  // namespace qv::platform::win32
