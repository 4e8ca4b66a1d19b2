/*
 * Wraps IPv4 TCP and UDP sockets of the Berkeley API as IpSocket. Each method casts the stored
 * handle to a descriptor, makes a system call and turns its result into an Error or an Io with a
 * byte count. Failures go through lastError, which reads errno, so nothing may run between the
 * failed call and that read. Sockets from open and accept are handed to adopt, and the destructor
 * closes the descriptor.
 */
#include "platform/ip_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qv::platform {

namespace {

int fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Interrupted calls and a connect under way count as wouldBlock, so a caller sees one condition
// that means "not now" instead of a failure.
IpSocket::Error lastError() {
    switch (errno) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two values differ, since equal case labels would not compile.
        case EWOULDBLOCK:
#endif
        case EINPROGRESS:
        case EINTR:
            return IpSocket::Error::wouldBlock;
        case EISCONN:
            return IpSocket::Error::isConnected;
        case EAFNOSUPPORT:
            return IpSocket::Error::noAddressFamily;
        default:
            return IpSocket::Error::other;
    }
}

IpSocket::Error check(int result) {
    return result < 0 ? lastError() : IpSocket::Error::none;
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

// A result of 0 is a success with no bytes, which on a TCP receive with a non-empty buffer means
// that the peer has ended its sending side.
IpSocket::Io io(ssize_t result) {
    if (result < 0)
        return {0, lastError()};
    return {static_cast<std::int32_t>(result), IpSocket::Error::none};
}

IpSocket::Error setFlag(int handle, int level, int option, int value) {
    if (::setsockopt(handle, level, option, &value, sizeof(value)) < 0)
        return lastError();
    // The option is read back only to see whether the system can answer for it; the value itself
    // is not compared.
    int readBack = 0;
    socklen_t size = sizeof(readBack);
    return check(::getsockopt(handle, level, option, &readBack, &size));
}

}  // namespace

std::shared_ptr<IpSocket> IpSocket::open(Kind kind, Error& error) {
    const int handle = kind == Kind::tcp ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                         : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle < 0) {
        error = lastError();
        return nullptr;
    }
    // Set before adopt, which is given error as well, so that whatever adopt stores there stays.
    error = Error::none;
    return adopt(handle, error);
}

IpSocket::~IpSocket() {
    ::close(fd(handle_));
}

IpSocket::Error IpSocket::setNonBlocking() {
    // Reads the present flags first, because F_SETFL replaces the whole set and would otherwise
    // clear the others.
    const int flags = ::fcntl(fd(handle_), F_GETFL, 0);
    if (flags < 0)
        return lastError();
    return check(::fcntl(fd(handle_), F_SETFL, flags | O_NONBLOCK));
}

IpSocket::Error IpSocket::setReuseAddress() {
    return setFlag(fd(handle_), SOL_SOCKET, SO_REUSEADDR, 1);
}

IpSocket::Error IpSocket::setBroadcast() {
    return setFlag(fd(handle_), SOL_SOCKET, SO_BROADCAST, 1);
}

void IpSocket::setNoDelay(bool on) {
    const int value = on ? 1 : 0;
    ::setsockopt(fd(handle_), IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value));
}

IpSocket::Error IpSocket::bind(Address address) {
    const sockaddr_in at = toSockaddr(address);
    return check(::bind(fd(handle_), reinterpret_cast<const sockaddr*>(&at), sizeof(at)));
}

// On failure address keeps its old value; the same holds for peerAddress.
IpSocket::Error IpSocket::localAddress(Address& address) const {
    sockaddr_in at{};
    socklen_t size = sizeof(at);
    if (::getsockname(fd(handle_), reinterpret_cast<sockaddr*>(&at), &size) < 0)
        return lastError();
    address = fromSockaddr(at);
    return Error::none;
}

IpSocket::Error IpSocket::peerAddress(Address& address) const {
    sockaddr_in at{};
    socklen_t size = sizeof(at);
    if (::getpeername(fd(handle_), reinterpret_cast<sockaddr*>(&at), &size) < 0)
        return lastError();
    address = fromSockaddr(at);
    return Error::none;
}

IpSocket::Error IpSocket::listen(int backlog) {
    return check(::listen(fd(handle_), backlog));
}

std::shared_ptr<IpSocket> IpSocket::accept(Error& error) {
    const int handle = ::accept(fd(handle_), nullptr, nullptr);
    if (handle < 0) {
        error = lastError();
        return nullptr;
    }
    error = Error::none;
    return adopt(handle, error);
}

IpSocket::Error IpSocket::connect(Address address) {
    const sockaddr_in to = toSockaddr(address);
    return check(::connect(fd(handle_), reinterpret_cast<const sockaddr*>(&to), sizeof(to)));
}

// MSG_NOSIGNAL turns a write to a connection the peer has closed into an error; without it SIGPIPE
// would by default end the process. Fewer bytes than length may be taken, so the count in Io
// matters.
IpSocket::Io IpSocket::send(const void* data, std::int32_t length) {
    return io(::send(fd(handle_), data, static_cast<size_t>(length), MSG_NOSIGNAL));
}

IpSocket::Io IpSocket::sendTo(const void* data, std::int32_t length, Address to) {
    const sockaddr_in at = toSockaddr(to);
    return io(::sendto(fd(handle_), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&at), sizeof(at)));
}

// With peek the bytes stay queued and the next receive gets them again.
IpSocket::Io IpSocket::receive(void* buffer, std::int32_t length, bool peek) {
    return io(::recv(fd(handle_), buffer, static_cast<size_t>(length), peek ? MSG_PEEK : 0));
}

IpSocket::Io IpSocket::receiveFrom(void* buffer, std::int32_t length, Address& from) {
    sockaddr_in at{};
    socklen_t size = sizeof(at);
    // MSG_TRUNC answers a datagram's whole length, so one that did not fit fails as on
    // Windows instead of arriving cut.
    const ssize_t got = ::recvfrom(fd(handle_), buffer, static_cast<size_t>(length), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&at), &size);
    // The sender is filled in for a datagram that is too long as well: 1500 bytes into a buffer of
    // 1000 give got = 1500, so from is set and the answer is messageTooLong with a count of 0.
    if (got >= 0)
        from = fromSockaddr(at);
    if (got > length)
        return {0, Error::messageTooLong};
    return io(got);
}

IpSocket::Error IpSocket::shutdown(Direction direction) {
    return check(::shutdown(fd(handle_), direction == Direction::receive ? SHUT_RD : SHUT_WR));
}

void IpSocket::shutdownBoth() {
    ::shutdown(fd(handle_), SHUT_RDWR);
}

// One poll without a retry. A signal ends it as timedOut, possibly before ms have passed, so a
// caller that needs the full time must measure it and wait again. A negative ms waits without
// limit.
IpSocket::Ready IpSocket::waitOnce(WaitFor what, int ms) {
    pollfd entry{fd(handle_), static_cast<short>(what == WaitFor::read ? POLLIN : POLLOUT), 0};
    const int result = ::poll(&entry, 1, ms);
    if (result < 0)
        return errno == EINTR ? Ready::timedOut : Ready::failed;
    if (result == 0)
        return Ready::timedOut;
    if (what == WaitFor::write && (entry.revents & POLLERR) != 0) {
        // A refused or failed connect: consume the pending error as Windows reports it, in
        // the exception set.
        int pending = 0;
        // Reading SO_ERROR also clears it, so the same error is not reported again by a later
        // call.
        socklen_t size = sizeof(pending);
        ::getsockopt(fd(handle_), SOL_SOCKET, SO_ERROR, &pending, &size);
        return Ready::exception;
    }
    if ((entry.revents & POLLNVAL) != 0)
        return Ready::failed;
    // A hang-up or error on a read wait is readable: the receive tells what happened.
    return Ready::ready;
}

}  // namespace qv::platform
