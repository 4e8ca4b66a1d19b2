/*
 * Receives UDP datagrams either on a loopback port or, for a set of multicast groups, on a port
 * that other sockets may share. Both factories set the socket's options before they bind, since
 * claiming or sharing the port must be settled by then. The joined groups are kept in groups_, and
 * receive() uses them to drop datagrams sent to other groups.
 */
#include "platform/udp_receiver.h"

#include <algorithm>

namespace qv::platform {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1
constexpr std::uint32_t kAnyAddress = 0;
constexpr int kReceiveBuffer = 1 << 22;
constexpr std::size_t kLargestDatagram = 65536;

bool isMulticast(std::uint32_t address) {
    return (address >> 28) == 0xE;
}

// The step's name before the system's text, as "bind 127.0.0.1: ...".
Error<IpSocket::Failure> named(Error<IpSocket::Failure> error, const std::string& step) {
    const std::size_t colon = error.text.find(':');
    error.text = step + (colon == std::string::npos ? "" : error.text.substr(colon));
    return error;
}

}  // namespace

IpSocket::Outcome<UdpReceiver> UdpReceiver::bindLoopback(std::uint16_t port) {
    auto opened = IpSocket::open(IpSocket::Kind::udp);
    if (!opened)
        return opened.error();
    UdpReceiver receiver(std::move(opened).value());
    receiver.socket_->setReceiveBuffer(kReceiveBuffer);
    receiver.socket_->claimPortExclusively();
    if (auto bound = receiver.socket_->bind({kLoopback, port}); !bound)
        return named(bound.error(), "bind 127.0.0.1");
    return receiver;
}

IpSocket::Outcome<UdpReceiver> UdpReceiver::joinGroups(std::uint16_t port,
                                                       const std::vector<std::string>& groups) {
    auto opened = IpSocket::open(IpSocket::Kind::udp);
    if (!opened)
        return opened.error();
    UdpReceiver receiver(std::move(opened).value());
    IpSocket& socket = *receiver.socket_;
    socket.setReceiveBuffer(kReceiveBuffer);
    if (auto shared = socket.setReuseAddress(); !shared)
        return shared.error();
    if (auto kept = socket.keepToJoinedGroups(); !kept)
        return kept.error();
    if (auto bound = socket.bind({kAnyAddress, port}); !bound)
        return bound.error();
    for (const std::string& group : groups) {
        const Result<std::uint32_t> address = parseIpv4(group);
        if (!address)
            return Error<IpSocket::Failure>{IpSocket::Failure::other, address.error().text};
        if (auto joined = socket.joinGroup(*address, kLoopback); !joined)
            return named(joined.error(), "join " + group);
        receiver.groups_.push_back(*address);
    }
    return receiver;
}

std::optional<std::vector<std::uint8_t>> UdpReceiver::receive(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, so skipped datagrams do not extend the wait; a negative
    // timeout counts as 0 and a long one as 60 seconds.
    const auto deadline = Clock::now() + std::clamp(timeout, std::chrono::milliseconds(0),
                                                    std::chrono::milliseconds(60'000));
    // More than the 65507 bytes an IPv4 UDP datagram can carry, so none is cut short.
    std::vector<std::uint8_t> bytes(kLargestDatagram);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (socket_->wait(IpSocket::WaitFor::read, left.count()) != IpSocket::Ready::ready)
            return std::nullopt;
        std::uint32_t destination = 0;
        const auto got = socket_->receiveWithDestination(
            bytes.data(), static_cast<std::int32_t>(bytes.size()), destination);
        if (!got)
            return std::nullopt;
        // A destination of 0, where the system does not report it, is not multicast and passes;
        // without joined groups everything passes.
        const bool otherGroup =
            !groups_.empty() && isMulticast(destination) &&
            std::find(groups_.begin(), groups_.end(), destination) == groups_.end();
        if (otherGroup)
            continue;
        bytes.resize(static_cast<std::size_t>(*got));
        return bytes;
    }
}

}  // namespace qv::platform
