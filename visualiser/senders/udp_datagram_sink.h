// The real way out: a sender's own UDP socket, reporting failures on the standard error stream.
#pragma once

#include "platform/udp_socket.h"
#include "visualiser/senders/sender_environment.h"

namespace qv {

class UdpDatagramSink final : public DatagramSink {
  public:
    UdpDatagramSink();
    // Takes a socket as opened elsewhere; one that failed to open is reported here.
    explicit UdpDatagramSink(platform::UdpSocket socket);

    void sendTo(std::span<const std::uint8_t> datagram, const std::string& address,
                std::uint16_t port) override;
    // One batch through the socket; each datagram that fails is reported as sendTo would.
    void sendAll(std::span<const OutgoingDatagram> datagrams) override;

  private:
    platform::UdpSocket socket_;
};

}  // namespace qv
