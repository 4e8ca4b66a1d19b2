#include "visualiser/senders/udp_datagram_sink.h"

#include <iostream>
#include <utility>

namespace qv {

UdpDatagramSink::UdpDatagramSink() : UdpDatagramSink(platform::UdpSocket::open()) {}

UdpDatagramSink::UdpDatagramSink(platform::UdpSocket socket) : socket_(std::move(socket)) {
    // The sender stays in service: every later datagram fails in sendto and says so.
    if (!socket_.isOpen())
        std::cerr << "Unable to create socket!" << std::endl;
}

void UdpDatagramSink::sendTo(std::span<const std::uint8_t> datagram, const std::string& address,
                             std::uint16_t port) {
    const platform::UdpSendResult result = socket_.sendTo(datagram, address, port);
    switch (result.status) {
        case platform::UdpSendResult::Status::sent:
            break;
        case platform::UdpSendResult::Status::badAddress:
            std::cerr << "InetPtonW: return code " << result.code << std::endl;
            break;
        case platform::UdpSendResult::Status::sendFailed:
            std::cerr << "sendto() failed with error code: " << result.code << std::endl;
            break;
    }
}

}  // namespace qv
