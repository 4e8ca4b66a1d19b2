/*
 * Gives a system socket handle an owner and turns the results of the socket_calls functions into
 * Outcomes: check() does so for a success flag, moved() for a byte count. Sockets from open() and
 * accept() both pass through adopt(). close() only marks the socket closed and shuts it down,
 * which ends a wait() in another thread; the handle itself is released in the destructor, when the
 * last shared_ptr goes.
 */
#include "platform/ip_socket.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/shared/socket_calls.h"

namespace qv::platform {

namespace calls = socket_calls;

namespace {

// The longest single system wait, so a thread whose socket another thread closes ends soon
// even where the system's shutdown does not wake it.
constexpr std::int64_t kWaitSliceMs = 50;

// Callers make the system call in the argument itself, so nothing else runs between a failure and
// lastFailure().
IpSocket::Outcome<void> check(bool done, const char* what) {
    if (!done)
        return calls::lastFailure(what);
    return {};
}

// A result above length means that the datagram did not fit: 1500 with a length of 1000 gives
// messageTooLong, not a shortened success. 0 counts as success. The cast at the end loses nothing,
// since the result is then between 0 and length.
IpSocket::Outcome<std::int32_t> moved(long long result, std::int32_t length, const char* what) {
    if (result < 0)
        return calls::lastFailure(what);
    if (result > length)
        return Error<IpSocket::Failure>{IpSocket::Failure::messageTooLong,
                                        std::string(what) + ": datagram longer than the buffer"};
    return static_cast<std::int32_t>(result);
}

}  // namespace

IpSocket::Outcome<std::shared_ptr<IpSocket>> IpSocket::open(Kind kind) {
    return adopt(calls::open(kind), "socket");
}

// Where a handle gets its owner; what names the step in the error, such as "accept".
IpSocket::Outcome<std::shared_ptr<IpSocket>> IpSocket::adopt(std::intptr_t handle,
                                                             const char* what) {
    if (handle == calls::kNoSocket)
        return calls::lastFailure(what);
    try {
        return std::shared_ptr<IpSocket>(new IpSocket(handle));
    } catch (const std::bad_alloc&) {
        calls::close(handle);
        return Error<Failure>{Failure::other, std::string(what) + ": out of memory"};
    }
}

// Releasing the handle only here keeps the system from giving its number to a new socket while
// another thread still uses this object.
IpSocket::~IpSocket() {
    calls::close(handle_);
}

IpSocket::Outcome<void> IpSocket::setNonBlocking() {
    return check(calls::setNonBlocking(handle_), "non-blocking");
}

IpSocket::Outcome<void> IpSocket::setReuseAddress() {
    return check(calls::setFlag(handle_, calls::Flag::reuseAddress, true), "SO_REUSEADDR");
}

IpSocket::Outcome<void> IpSocket::setBroadcast() {
    return check(calls::setFlag(handle_, calls::Flag::broadcast, true), "SO_BROADCAST");
}

// The result is dropped; a caller who must know whether it took effect can ask noDelay()
// afterwards.
void IpSocket::setNoDelay(bool on) {
    calls::setFlag(handle_, calls::Flag::noDelay, on);
}

bool IpSocket::noDelay() const {
    return calls::flag(handle_, calls::Flag::noDelay);
}

// A request only: a refusal is not reported.
void IpSocket::setReceiveBuffer(int bytes) {
    calls::setReceiveBuffer(handle_, bytes);
}

void IpSocket::keepListeningPort() {
    calls::keepListeningPort(handle_);
}

void IpSocket::claimPortExclusively() {
    calls::claimPortExclusively(handle_);
}

IpSocket::Outcome<void> IpSocket::keepToJoinedGroups() {
    return check(calls::keepToJoinedGroups(handle_), "IP_MULTICAST_ALL");
}

IpSocket::Outcome<void> IpSocket::joinGroup(std::uint32_t group, std::uint32_t interfaceAddress) {
    return check(calls::joinGroup(handle_, group, interfaceAddress), "IP_ADD_MEMBERSHIP");
}

IpSocket::Outcome<void> IpSocket::bind(Address address) {
    return check(calls::bind(handle_, address), "bind");
}

// After a bind to port 0 this tells which port the system picked.
IpSocket::Outcome<IpSocket::Address> IpSocket::localAddress() const {
    Address address;
    if (!calls::localAddress(handle_, address))
        return calls::lastFailure("getsockname");
    return address;
}

IpSocket::Outcome<IpSocket::Address> IpSocket::peerAddress() const {
    Address address;
    if (!calls::peerAddress(handle_, address))
        return calls::lastFailure("getpeername");
    return address;
}

// A negative backlog asks for SOMAXCONN.
IpSocket::Outcome<void> IpSocket::listen(int backlog) {
    return check(calls::listen(handle_, backlog), "listen");
}

IpSocket::Outcome<std::shared_ptr<IpSocket>> IpSocket::accept() {
    return adopt(calls::accept(handle_), "accept");
}

// On a non-blocking socket a connect that is still under way comes back as a failure too, because
// the system call reports it as one.
IpSocket::Outcome<void> IpSocket::connect(Address address) {
    return check(calls::connect(handle_, address), "connect");
}

// A stream may take fewer than length bytes; the caller has to send the rest, going by the
// returned count.
IpSocket::Outcome<std::int32_t> IpSocket::send(const void* data, std::int32_t length) {
    return moved(calls::send(handle_, data, length), length, "send");
}

IpSocket::Outcome<std::int32_t> IpSocket::sendTo(const void* data, std::int32_t length,
                                                 Address to) {
    return moved(calls::sendTo(handle_, data, length, to), length, "sendto");
}

IpSocket::Outcome<std::int32_t> IpSocket::receive(void* buffer, std::int32_t length, bool peek) {
    return moved(calls::receive(handle_, buffer, length, peek), length, "recv");
}

IpSocket::Outcome<std::int32_t> IpSocket::receiveFrom(void* buffer, std::int32_t length,
                                                      Address& from) {
    return moved(calls::receiveFrom(handle_, buffer, length, from), length, "recvfrom");
}

IpSocket::Outcome<std::int32_t> IpSocket::receiveWithDestination(void* buffer, std::int32_t length,
                                                                 std::uint32_t& destination) {
    return moved(calls::receiveWithDestination(handle_, buffer, length, destination), length,
                 "recv");
}

IpSocket::Outcome<void> IpSocket::shutdown(Direction direction) {
    return check(calls::shutdown(handle_, direction), "shutdown");
}

// Looks at closed_ before each slice, so a close() is noticed within about 50 ms. An ms of 120 is
// waited as 50, 50 and 20; 0 or less still asks the system once, without waiting.
IpSocket::Ready IpSocket::wait(WaitFor what, std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    for (;;) {
        if (closed_.load())
            return Ready::failed;
        const std::int64_t slice = std::min(ms, kWaitSliceMs);
        const Ready ready = calls::waitOnce(handle_, what, static_cast<int>(slice));
        ms -= slice;
        // closed_ is read again because the shutdown in close() can itself make the socket look
        // ready; the caller then gets failed instead of going on to use it.
        if (ready != Ready::timedOut || ms <= 0)
            return closed_.load() ? Ready::failed : ready;
    }
}

void IpSocket::close() {
    // The exchange lets only the first caller shut the socket down, even when two threads close it
    // at once.
    if (!closed_.exchange(true))
        calls::shutdownBoth(handle_);
}

Result<std::uint32_t> parseIpv4(const std::string& text) {
    std::uint32_t address = 0;
    if (!calls::parseIpv4(text.c_str(), address))
        return Error<>{0, "not an IPv4 address: " + text};
    return address;
}

}  // namespace qv::platform
