/*
 * Sends and receives single IPv4 datagrams through one UDP IpSocket. bind() sets address reuse and
 * broadcast before it binds to address 0, which stands for all local interfaces, and hands out the
 * port only when every step succeeded. receive() waits first and reads after that, so its timeout
 * bounds the wait.
 */
#include "platform/broadcast_port.h"

#include <limits>

namespace qv::platform {

namespace {

// More than the 65507 bytes that UDP can carry over IPv4, so no datagram is cut short.
constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

IpSocket::Outcome<BroadcastPort> BroadcastPort::bind(std::uint16_t port) {
    auto opened = IpSocket::open(IpSocket::Kind::udp);
    if (!opened)
        return opened.error();
    BroadcastPort bound(std::move(opened).value());
    // Has to come before the bind below, which is the call that the option affects.
    if (auto shared = bound.socket_->setReuseAddress(); !shared)
        return shared.error();
    if (auto broadcast = bound.socket_->setBroadcast(); !broadcast)
        return broadcast.error();
    if (auto done = bound.socket_->bind({0, port}); !done)
        return done.error();
    return bound;
}

std::optional<BroadcastPort::Datagram> BroadcastPort::receive(std::chrono::milliseconds timeout) {
    if (socket_->wait(IpSocket::WaitFor::read, timeout.count()) != IpSocket::Ready::ready)
        return std::nullopt;
    Datagram datagram;
    datagram.bytes.resize(kLargestDatagram);
    IpSocket::Address from;
    const auto got = socket_->receiveFrom(datagram.bytes.data(),
                                          static_cast<std::int32_t>(datagram.bytes.size()), from);
    if (!got)
        return std::nullopt;
    // Shrunk to what arrived; an empty datagram comes back with 0 bytes, not as nullopt.
    datagram.bytes.resize(static_cast<std::size_t>(*got));
    datagram.from = from.ip;
    datagram.fromPort = from.port;
    return datagram;
}

IpSocket::Outcome<void> BroadcastPort::sendTo(std::span<const std::uint8_t> datagram,
                                              std::uint32_t address, std::uint16_t port) {
    // The length is cast to 32 bits below, where a larger size would turn into a wrong one.
    if (datagram.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Error<IpSocket::Failure>{IpSocket::Failure::messageTooLong, "sendto: too long"};
    const auto sent = socket_->sendTo(datagram.data(), static_cast<std::int32_t>(datagram.size()),
                                      {address, port});
    if (!sent)
        return sent.error();
    return {};
}

}  // namespace qv::platform
