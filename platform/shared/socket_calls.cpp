// The socket calls that are the same on both systems; the others are in the OS folders.
#include "platform/shared/socket_calls.h"

#include "platform/shared/berkeley_sockets.h"

namespace qv::platform::socket_calls {

namespace {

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

}  // namespace

void setReceiveBuffer(Handle handle, int bytes) {
    setOption(handle, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool joinGroup(Handle handle, std::uint32_t group, std::uint32_t interfaceAddress) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(interfaceAddress);
    return setOption(handle, IPPROTO_IP, IP_ADD_MEMBERSHIP, request);
}

bool parseIpv4(const char* text, std::uint32_t& address) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

bool bind(Handle handle, IpSocket::Address address) {
    const sockaddr_in at = toSockaddr(address);
    return ::bind(native(handle), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
}

bool localAddress(Handle handle, IpSocket::Address& address) {
    return readAddress(address, [&](sockaddr* at, SockaddrLength* size) {
        return ::getsockname(native(handle), at, size);
    });
}

bool peerAddress(Handle handle, IpSocket::Address& address) {
    return readAddress(address, [&](sockaddr* at, SockaddrLength* size) {
        return ::getpeername(native(handle), at, size);
    });
}

bool listen(Handle handle, int backlog) {
    return ::listen(native(handle), backlog < 0 ? SOMAXCONN : backlog) == 0;
}

// No socket converts to kNoSocket on both systems: -1, and INVALID_SOCKET (~0).
Handle accept(Handle handle) {
    return static_cast<Handle>(::accept(native(handle), nullptr, nullptr));
}

bool connect(Handle handle, IpSocket::Address address) {
    const sockaddr_in to = toSockaddr(address);
    return ::connect(native(handle), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
}

}  // namespace qv::platform::socket_calls
