#include "platform/broadcast_port.h"

#include "platform/shared/socket_calls.h"

namespace qv::platform {

namespace calls = socket_calls;

std::optional<BroadcastPort> BroadcastPort::bind(std::uint16_t port, std::string& error) {
    const std::intptr_t handle = calls::openSocket(false, error);
    if (handle == receiver_calls::kNoSocket)
        return std::nullopt;
    BroadcastPort bound(handle);
    if (!calls::shareAndBroadcast(handle, error) || !calls::bindTo(handle, 0, port, error))
        return std::nullopt;
    return bound;
}

std::optional<BroadcastPort::Datagram> BroadcastPort::receive(std::chrono::milliseconds timeout) {
    if (calls::waitReadable(socket_.get(), timeout) != calls::Readiness::ready)
        return std::nullopt;
    Datagram datagram;
    datagram.bytes.resize(65536);
    const long long n =
        calls::receiveDatagram(socket_.get(), datagram.bytes, datagram.from, datagram.fromPort);
    if (n < 0)
        return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(n));
    return datagram;
}

bool BroadcastPort::sendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                           std::uint16_t port) {
    return calls::sendDatagram(socket_.get(), datagram, address, port);
}

}  // namespace qv::platform
