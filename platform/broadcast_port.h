// A UDP port that sends and receives broadcasts and that other programs on the same computer
// may bind as well (SO_REUSEADDR, SO_BROADCAST), as discovery protocols need.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/ip_socket.h"

namespace qv::platform {

class BroadcastPort {
  public:
    struct Datagram {
        std::vector<std::uint8_t> bytes;
        std::uint32_t from = 0;  // sender's IPv4 address, host byte order
        std::uint16_t fromPort = 0;
    };

    // Binds any local address on port (host byte order), shared with other binders.
    static IpSocket::Outcome<BroadcastPort> bind(std::uint16_t port);

    // The next datagram, or nothing when none arrives within timeout.
    std::optional<Datagram> receive(std::chrono::milliseconds timeout);
    // Sends one datagram to address:port (host byte order).
    IpSocket::Outcome<void> sendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                                   std::uint16_t port);

  private:
    explicit BroadcastPort(std::shared_ptr<IpSocket> socket) : socket_(std::move(socket)) {}
    std::shared_ptr<IpSocket> socket_;
};

}  // namespace qv::platform
