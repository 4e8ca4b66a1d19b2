/*
 * Carries out the operations of IpSocket with Winsock calls on the handle each object owns, and
 * turns their results into the portable Error, Io and Ready values. open() and accept() obtain a
 * handle and pass it to adopt(); the destructor closes it. Callers give and get addresses in host
 * byte order, and the two sockaddr helpers convert them at the border. Results pass through
 * check() or io(), which fetch the cause of a failure straight away.
 */
#include "platform/ip_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/win32/winsock_startup.h"

namespace qv::platform {

namespace {

SOCKET sock(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

// Winsock keeps one error code per thread and a later call may replace it, so this must run
// directly after the call that failed.
IpSocket::Error lastError() {
    switch (WSAGetLastError()) {
        case WSAEWOULDBLOCK:
        case WSAEINPROGRESS:
            return IpSocket::Error::wouldBlock;
        case WSAEISCONN:
            return IpSocket::Error::isConnected;
        case WSAEAFNOSUPPORT:
            return IpSocket::Error::noAddressFamily;
        case WSAEMSGSIZE:
            return IpSocket::Error::messageTooLong;
        default:
            return IpSocket::Error::other;
    }
}

IpSocket::Error check(int result) {
    return result == SOCKET_ERROR ? lastError() : IpSocket::Error::none;
}

sockaddr_in toSockaddr(IpSocket::Address address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address.ip);
    out.sin_port = htons(address.port);
    return out;
}

IpSocket::Address fromSockaddr(const sockaddr_in& in) {
    return {ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

// A result of 0 is no error: it comes back as count 0 with Error::none. From recv on a TCP socket
// that means the peer has finished sending; on UDP it is an empty datagram.
IpSocket::Io io(int result) {
    if (result == SOCKET_ERROR)
        return {0, lastError()};
    return {result, IpSocket::Error::none};
}

IpSocket::Error setFlag(SOCKET handle, int level, int option, BOOL value) {
    if (::setsockopt(handle, level, option, reinterpret_cast<const char*>(&value), sizeof(value)) ==
        SOCKET_ERROR)
        return lastError();
    // The option counts as set only if it can be queried as well. The value read is not compared
    // with the one written.
    BOOL readBack = FALSE;
    int size = sizeof(readBack);
    return check(::getsockopt(handle, level, option, reinterpret_cast<char*>(&readBack), &size));
}

}  // namespace

std::shared_ptr<IpSocket> IpSocket::open(Kind kind, Error& error) {
    // Has to come first: socket() fails in a process that has not started Winsock.
    win32::startWinsockOnce();
    const SOCKET handle = kind == Kind::tcp ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                            : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle == INVALID_SOCKET) {
        error = lastError();
        return nullptr;
    }
    error = Error::none;
    return adopt(static_cast<std::intptr_t>(handle), error);
}

IpSocket::~IpSocket() {
    ::closesocket(sock(handle_));
}

IpSocket::Error IpSocket::setNonBlocking() {
    // Any nonzero argument turns non-blocking mode on; from then on a call that would have to wait
    // reports wouldBlock.
    u_long on = 1;
    return check(::ioctlsocket(sock(handle_), FIONBIO, &on));
}

IpSocket::Error IpSocket::setReuseAddress() {
    return setFlag(sock(handle_), SOL_SOCKET, SO_REUSEADDR, TRUE);
}

IpSocket::Error IpSocket::setBroadcast() {
    return setFlag(sock(handle_), SOL_SOCKET, SO_BROADCAST, TRUE);
}

void IpSocket::setNoDelay(bool on) {
    const BOOL value = on ? TRUE : FALSE;
    ::setsockopt(sock(handle_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&value),
                 sizeof(value));
}

IpSocket::Error IpSocket::bind(Address address) {
    const sockaddr_in at = toSockaddr(address);
    return check(::bind(sock(handle_), reinterpret_cast<const sockaddr*>(&at), sizeof(at)));
}

// The caller's address is written only on success. After a bind to port 0 this is how to learn the
// port the system chose.
IpSocket::Error IpSocket::localAddress(Address& address) const {
    sockaddr_in at{};
    int size = sizeof(at);
    if (::getsockname(sock(handle_), reinterpret_cast<sockaddr*>(&at), &size) == SOCKET_ERROR)
        return lastError();
    address = fromSockaddr(at);
    return Error::none;
}

IpSocket::Error IpSocket::peerAddress(Address& address) const {
    sockaddr_in at{};
    int size = sizeof(at);
    if (::getpeername(sock(handle_), reinterpret_cast<sockaddr*>(&at), &size) == SOCKET_ERROR)
        return lastError();
    address = fromSockaddr(at);
    return Error::none;
}

IpSocket::Error IpSocket::listen(int backlog) {
    return check(::listen(sock(handle_), backlog));
}

// The peer's address is not requested here; peerAddress() can ask for it on the new socket.
std::shared_ptr<IpSocket> IpSocket::accept(Error& error) {
    const SOCKET handle = ::accept(sock(handle_), nullptr, nullptr);
    if (handle == INVALID_SOCKET) {
        error = lastError();
        return nullptr;
    }
    error = Error::none;
    return adopt(static_cast<std::intptr_t>(handle), error);
}

// On a non-blocking socket wouldBlock means the attempt is under way, not that it failed;
// waitOnce() for writing tells when it has succeeded.
IpSocket::Error IpSocket::connect(Address address) {
    const sockaddr_in to = toSockaddr(address);
    return check(::connect(sock(handle_), reinterpret_cast<const sockaddr*>(&to), sizeof(to)));
}

IpSocket::Io IpSocket::send(const void* data, std::int32_t length) {
    return io(::send(sock(handle_), static_cast<const char*>(data), length, 0));
}

IpSocket::Io IpSocket::sendTo(const void* data, std::int32_t length, Address to) {
    const sockaddr_in at = toSockaddr(to);
    return io(::sendto(sock(handle_), static_cast<const char*>(data), length, 0,
                       reinterpret_cast<const sockaddr*>(&at), sizeof(at)));
}

// With peek the bytes stay queued, so the next receive gets them again.
IpSocket::Io IpSocket::receive(void* buffer, std::int32_t length, bool peek) {
    return io(::recv(sock(handle_), static_cast<char*>(buffer), length, peek ? MSG_PEEK : 0));
}

IpSocket::Io IpSocket::receiveFrom(void* buffer, std::int32_t length, Address& from) {
    sockaddr_in at{};
    int size = sizeof(at);
    const int got = ::recvfrom(sock(handle_), static_cast<char*>(buffer), length, 0,
                               reinterpret_cast<sockaddr*>(&at), &size);
    // On failure the address was not filled in, so the caller's from keeps its value.
    if (got != SOCKET_ERROR)
        from = fromSockaddr(at);
    return io(got);
}

IpSocket::Error IpSocket::shutdown(Direction direction) {
    return check(::shutdown(sock(handle_), direction == Direction::receive ? SD_RECEIVE : SD_SEND));
}

void IpSocket::shutdownBoth() {
    ::shutdown(sock(handle_), SD_BOTH);
}

IpSocket::Ready IpSocket::waitOnce(WaitFor what, int ms) {
    fd_set wanted;
    // Winsock reports a failed non-blocking connect in the exception set, not the write set.
    // Without this set, a wait for writing would run to its time limit.
    fd_set failed;
    FD_ZERO(&wanted);
    FD_ZERO(&failed);
    FD_SET(sock(handle_), &wanted);
    FD_SET(sock(handle_), &failed);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    const int result = ::select(0, what == WaitFor::read ? &wanted : nullptr,
                                what == WaitFor::write ? &wanted : nullptr, &failed, &limit);
    if (result == SOCKET_ERROR)
        return Ready::failed;
    if (result == 0)
        return Ready::timedOut;
    // select leaves only the sockets that met their condition in each set. If both sets report
    // this one, ready wins over exception.
    return FD_ISSET(sock(handle_), &wanted) ? Ready::ready : Ready::exception;
}

}  // namespace qv::platform
