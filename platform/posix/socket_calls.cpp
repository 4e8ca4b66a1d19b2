/*
 * Supplies the system calls beneath a socket layer as free functions on a Handle. Most return the
 * raw result or a bool and leave the reason in errno, which lastError and lastFailure read, so
 * these must be called before anything else can change errno. Options go through setOption,
 * levelOf and optionOf, and waitOnce reports readiness by itself without that path.
 */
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

#include "platform/shared/berkeley_sockets.h"

namespace qv::platform::socket_calls {

Error<IpSocket::Failure> lastFailure(const char* what) {
    // Saved first, because building the text below may itself change errno.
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
    // The text joins the caller's word and the system's: what "bind" with EADDRINUSE gives "bind:
    // " and the system's description, with Failure::other.
    return {failure, std::string(what) + ": " + std::strerror(code)};
}

const int kMessageTooLong = EMSGSIZE;

int lastError() {
    return errno;
}

Handle open(IpSocket::Kind kind) {
    const int handle = kind == IpSocket::Kind::tcp ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
                                                   : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Any negative result becomes kNoSocket, the one value callers compare with.
    return handle < 0 ? kNoSocket : handle;
}

void close(Handle handle) {
    ::close(native(handle));
}

bool setNonBlocking(Handle handle) {
    const int flags = ::fcntl(native(handle), F_GETFL, 0);
    // The old flags are kept and O_NONBLOCK is added; when they cannot be read, nothing is set.
    return flags >= 0 && ::fcntl(native(handle), F_SETFL, flags | O_NONBLOCK) == 0;
}

// True only if the option could be set and then read. The value read is not compared with on.
bool setFlag(Handle handle, Flag flag, bool on) {
    if (!setOption(handle, levelOf(flag), optionOf(flag), int{on ? 1 : 0}))
        return false;
    int readBack = 0;
    socklen_t size = sizeof(readBack);
    return ::getsockopt(native(handle), levelOf(flag), optionOf(flag), &readBack, &size) == 0;
}

// False also when the option cannot be read, so it does not tell "off" from "failed".
bool flag(Handle handle, Flag which) {
    int value = 0;
    socklen_t size = sizeof(value);
    return ::getsockopt(native(handle), levelOf(which), optionOf(which), &value, &size) == 0 &&
           value != 0;
}

// Lets a server bind its port again while connections of an earlier run linger in TIME_WAIT. The
// result is ignored, as a later bind shows whether the port can be had.
void keepListeningPort(Handle handle) {
    setOption(handle, SOL_SOCKET, SO_REUSEADDR, int{1});
}

// Nothing to set here: a bind to a port in use is refused unless sharing was asked for.
void claimPortExclusively(Handle) {}

// By default Linux hands a socket bound to the wildcard address the datagrams of groups that other
// sockets on the machine joined. Turning the option off limits it to its own groups; where the
// option does not exist the answer is true with nothing changed.
bool keepToJoinedGroups([[maybe_unused]] Handle handle) {
#ifdef IP_MULTICAST_ALL
    return setOption(handle, IPPROTO_IP, IP_MULTICAST_ALL, int{0});
#else
    return true;
#endif
}

// MSG_NOSIGNAL makes a closed connection an EPIPE error instead of a SIGPIPE signal.
long long send(Handle handle, const void* data, std::int32_t length) {
    return ::send(native(handle), data, static_cast<size_t>(length), MSG_NOSIGNAL);
}

long long sendTo(Handle handle, const void* data, std::int32_t length, IpSocket::Address to) {
    const sockaddr_in at = toSockaddr(to);
    return ::sendto(native(handle), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&at), sizeof(at));
}

long long receive(Handle handle, void* buffer, std::int32_t length, bool peek) {
    return ::recv(native(handle), buffer, static_cast<size_t>(length), peek ? MSG_PEEK : 0);
}

long long receiveFrom(Handle handle, void* buffer, std::int32_t length, IpSocket::Address& from) {
    sockaddr_in at{};
    socklen_t size = sizeof(at);
    // MSG_TRUNC answers a datagram's whole length, so one that did not fit can fail as on
    // Windows instead of arriving cut.
    const ssize_t got = ::recvfrom(native(handle), buffer, static_cast<size_t>(length), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&at), &size);
    if (got >= 0)
        from = fromSockaddr(at);
    // May exceed length: a datagram of 1500 bytes for a buffer of 1000 returns 1500 with only 1000
    // written. The caller must compare the two before it reads the buffer.
    return got;
}

// IP_MULTICAST_ALL is off, so only the joined groups arrive: no destination to check.
long long receiveWithDestination(Handle handle, void* buffer, std::int32_t length,
                                 std::uint32_t& destination) {
    // Zero stands for no known destination.
    destination = 0;
    return ::recv(native(handle), buffer, static_cast<size_t>(length), 0);
}

bool shutdown(Handle handle, IpSocket::Direction direction) {
    return ::shutdown(native(handle),
                      direction == IpSocket::Direction::receive ? SHUT_RD : SHUT_WR) == 0;
}

void shutdownBoth(Handle handle) {
    ::shutdown(native(handle), SHUT_RDWR);
}

// Polls once. A signal counts as timedOut, so the wait can end before ms have passed; a negative
// ms waits without limit.
IpSocket::Ready waitOnce(Handle handle, IpSocket::WaitFor what, int ms) {
    using Ready = IpSocket::Ready;
    pollfd entry{native(handle),
                 static_cast<short>(what == IpSocket::WaitFor::read ? POLLIN : POLLOUT), 0};
    const int result = ::poll(&entry, 1, ms);
    if (result < 0)
        return errno == EINTR ? Ready::timedOut : Ready::failed;
    if (result == 0)
        return Ready::timedOut;
    if (what == IpSocket::WaitFor::write && (entry.revents & POLLERR) != 0) {
        // A refused or failed connect: consume the pending error as Windows reports it, in
        // the exception set.
        int pending = 0;
        // Reading SO_ERROR clears it, so errno is not set to the connect's error and a later read
        // does not find it again.
        socklen_t size = sizeof(pending);
        ::getsockopt(native(handle), SOL_SOCKET, SO_ERROR, &pending, &size);
        return Ready::exception;
    }
    if ((entry.revents & POLLNVAL) != 0)
        return Ready::failed;
    // A hang-up or error on a read wait is readable: the receive tells what happened.
    return Ready::ready;
}

}  // namespace qv::platform::socket_calls
