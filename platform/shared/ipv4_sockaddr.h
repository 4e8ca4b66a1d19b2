// IpSocket's addresses as the system's sockaddr_in, alike on both systems. Internal to the
// platform layer's socket sources.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "platform/ip_socket.h"

namespace qv::platform::socket_calls {

#ifdef _WIN32
using SockaddrLength = int;
#else
using SockaddrLength = socklen_t;
#endif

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

// Runs a call that writes an address (getsockname, getpeername) and reads it; false when the
// call failed.
template <class Call>
bool readAddress(IpSocket::Address& address, Call call) {
    sockaddr_in at{};
    SockaddrLength size = sizeof(at);
    if (call(reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return false;
    address = fromSockaddr(at);
    return true;
}

}  // namespace qv::platform::socket_calls
