// The Berkeley socket calls that both systems offer alike, with the types that differ named
// once. Internal to the platform layer's socket sources.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "platform/shared/socket_calls.h"

namespace qv::platform::socket_calls {

#ifdef _WIN32
using NativeSocket = SOCKET;
using SockaddrLength = int;
#else
using NativeSocket = int;
using SockaddrLength = socklen_t;
#endif

inline NativeSocket native(Handle handle) {
    return static_cast<NativeSocket>(handle);
}

inline sockaddr_in toSockaddr(IpSocket::Address address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address.ip);
    out.sin_port = htons(address.port);
    return out;
}

inline IpSocket::Address fromSockaddr(const sockaddr_in& in) {
    return {ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

// The level and name of a flag's socket option.
inline int levelOf(Flag flag) {
    return flag == Flag::noDelay ? IPPROTO_TCP : SOL_SOCKET;
}

inline int optionOf(Flag flag) {
    return flag == Flag::noDelay        ? TCP_NODELAY
           : flag == Flag::reuseAddress ? SO_REUSEADDR
                                        : SO_BROADCAST;
}

// setsockopt, whose value is a char pointer on Windows and a void pointer elsewhere.
template <class Value>
bool setOption(Handle handle, int level, int option, const Value& value) {
    return ::setsockopt(native(handle), level, option, reinterpret_cast<const char*>(&value),
                        sizeof(value)) == 0;
}

}  // namespace qv::platform::socket_calls
