#include "controller/client/l_socket_discovery_link.h"

#include "controller/client/discovery_datagram.h"

namespace hsdsp {

void LSocketDiscoveryLink::OpenAndBind() {
    // When the port is taken without sharing, the first receive binds any free port, where
    // no announcement arrives: the table stays empty.
    socket_.Open(LSocket::kUdp, 0);
    socket_.Bind(0, DiscoveryDatagram::kPort);
}

std::int32_t LSocketDiscoveryLink::ReceiveFrom(std::uint8_t* buffer, std::int32_t minimum,
                                               std::int32_t maximum, std::int32_t ticks) {
    std::uint32_t address = 0;
    std::int32_t port = 0;
    return socket_.ReceiveFrom(buffer, minimum, maximum, ticks, 0, address, port);
}

void LSocketDiscoveryLink::SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                                  std::int32_t port) {
    socket_.SendTo(datagram.data(), static_cast<std::int32_t>(datagram.size()), 0, 0, address,
                   port);
}

void LSocketDiscoveryLink::Abort() {
    socket_.Abort(0, kLTrue);
}

}  // namespace hsdsp
