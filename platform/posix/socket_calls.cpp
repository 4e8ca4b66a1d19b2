#include "platform/shared/socket_calls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/shared/ipv4_sockaddr.h"

namespace qv::platform::socket_calls {

namespace {

int fd(Handle handle) {
    return static_cast<int>(handle);
}

bool setInt(Handle handle, int level, int option, int value) {
    return ::setsockopt(fd(handle), level, option, &value, sizeof(value)) == 0;
}

}  // namespace

Error<IpSocket::Failure> lastFailure(const char* what) {
    const int code = errno;
    IpSocket::Failure failure = IpSocket::Failure::other;
    switch (code) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EINPROGRESS:
        case EINTR:
            // Polled for all the time: no text to make.
            return {IpSocket::Failure::wouldBlock, {}};
        case EISCONN:
            failure = IpSocket::Failure::isConnected;
            break;
        case EAFNOSUPPORT:
            failure = IpSocket::Failure::noAddressFamily;
            break;
        default:
            break;
    }
    return {failure, std::string(what) + ": " + std::strerror(code)};
}

Handle open(IpSocket::Kind kind) {
    const int handle = kind == IpSocket::Kind::tcp ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                                   : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    return handle < 0 ? kNoSocket : handle;
}

void close(Handle handle) {
    ::close(fd(handle));
}

bool setNonBlocking(Handle handle) {
    const int flags = ::fcntl(fd(handle), F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd(handle), F_SETFL, flags | O_NONBLOCK) == 0;
}

bool setFlag(Handle handle, Flag flag, bool on) {
    const int level = flag == Flag::noDelay ? IPPROTO_TCP : SOL_SOCKET;
    const int option = flag == Flag::noDelay        ? TCP_NODELAY
                       : flag == Flag::reuseAddress ? SO_REUSEADDR
                                                    : SO_BROADCAST;
    if (!setInt(handle, level, option, on ? 1 : 0))
        return false;
    int readBack = 0;
    socklen_t size = sizeof(readBack);
    return ::getsockopt(fd(handle), level, option, &readBack, &size) == 0;
}

void setReceiveBuffer(Handle handle, int bytes) {
    setInt(handle, SOL_SOCKET, SO_RCVBUF, bytes);
}

void keepListeningPort(Handle handle) {
    setInt(handle, SOL_SOCKET, SO_REUSEADDR, 1);
}

void claimPortExclusively(Handle) {}

bool keepToJoinedGroups([[maybe_unused]] Handle handle) {
#ifdef IP_MULTICAST_ALL
    return setInt(handle, IPPROTO_IP, IP_MULTICAST_ALL, 0);
#else
    return true;
#endif
}

bool joinGroup(Handle handle, std::uint32_t group, std::uint32_t interfaceAddress) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(interfaceAddress);
    return ::setsockopt(fd(handle), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)) == 0;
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
    return ::bind(fd(handle), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
}

bool localAddress(Handle handle, IpSocket::Address& address) {
    return readAddress(address, [&](sockaddr* at, SockaddrLength* size) {
        return ::getsockname(fd(handle), at, size);
    });
}

bool peerAddress(Handle handle, IpSocket::Address& address) {
    return readAddress(address, [&](sockaddr* at, SockaddrLength* size) {
        return ::getpeername(fd(handle), at, size);
    });
}

bool listen(Handle handle, int backlog) {
    return ::listen(fd(handle), backlog < 0 ? SOMAXCONN : backlog) == 0;
}

Handle accept(Handle handle) {
    const int accepted = ::accept(fd(handle), nullptr, nullptr);
    return accepted < 0 ? kNoSocket : accepted;
}

bool connect(Handle handle, IpSocket::Address address) {
    const sockaddr_in to = toSockaddr(address);
    return ::connect(fd(handle), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
}

long long send(Handle handle, const void* data, std::int32_t length) {
    return ::send(fd(handle), data, static_cast<size_t>(length), MSG_NOSIGNAL);
}

long long sendTo(Handle handle, const void* data, std::int32_t length, IpSocket::Address to) {
    const sockaddr_in at = toSockaddr(to);
    return ::sendto(fd(handle), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&at), sizeof(at));
}

long long receive(Handle handle, void* buffer, std::int32_t length, bool peek) {
    return ::recv(fd(handle), buffer, static_cast<size_t>(length), peek ? MSG_PEEK : 0);
}

long long receiveFrom(Handle handle, void* buffer, std::int32_t length, IpSocket::Address& from) {
    sockaddr_in at{};
    socklen_t size = sizeof(at);
    // MSG_TRUNC answers a datagram's whole length, so one that did not fit can fail as on
    // Windows instead of arriving cut.
    const ssize_t got = ::recvfrom(fd(handle), buffer, static_cast<size_t>(length), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&at), &size);
    if (got >= 0)
        from = fromSockaddr(at);
    return got;
}

// IP_MULTICAST_ALL is off, so only the joined groups arrive: no destination to check.
long long receiveWithDestination(Handle handle, void* buffer, std::int32_t length,
                                 std::uint32_t& destination) {
    destination = 0;
    return ::recv(fd(handle), buffer, static_cast<size_t>(length), 0);
}

bool shutdown(Handle handle, IpSocket::Direction direction) {
    return ::shutdown(fd(handle), direction == IpSocket::Direction::receive ? SHUT_RD : SHUT_WR) ==
           0;
}

void shutdownBoth(Handle handle) {
    ::shutdown(fd(handle), SHUT_RDWR);
}

IpSocket::Ready waitOnce(Handle handle, IpSocket::WaitFor what, int ms) {
    using Ready = IpSocket::Ready;
    pollfd entry{fd(handle), static_cast<short>(what == IpSocket::WaitFor::read ? POLLIN : POLLOUT),
                 0};
    const int result = ::poll(&entry, 1, ms);
    if (result < 0)
        return errno == EINTR ? Ready::timedOut : Ready::failed;
    if (result == 0)
        return Ready::timedOut;
    if (what == IpSocket::WaitFor::write && (entry.revents & POLLERR) != 0) {
        // A refused or failed connect: consume the pending error as Windows reports it, in
        // the exception set.
        int pending = 0;
        socklen_t size = sizeof(pending);
        ::getsockopt(fd(handle), SOL_SOCKET, SO_ERROR, &pending, &size);
        return Ready::exception;
    }
    if ((entry.revents & POLLNVAL) != 0)
        return Ready::failed;
    // A hang-up or error on a read wait is readable: the receive tells what happened.
    return Ready::ready;
}

}  // namespace qv::platform::socket_calls
