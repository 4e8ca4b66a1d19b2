// A receiving UDP socket for tests and tools that listen to what the senders send.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ip_socket.h"

namespace qv::platform {

class UdpReceiver {
  public:
    // Binds 127.0.0.1:port without SO_REUSEADDR, so a port already taken fails loudly rather
    // than splitting the datagrams between two listeners.
    static IpSocket::Outcome<UdpReceiver> bindLoopback(std::uint16_t port);
    // Binds INADDR_ANY:port with SO_REUSEADDR, turns IP_MULTICAST_ALL off (Linux) so only the
    // groups joined here arrive, and joins each group on the interface 127.0.0.1.
    static IpSocket::Outcome<UdpReceiver> joinGroups(std::uint16_t port,
                                                     const std::vector<std::string>& groups);

    // The next datagram, or nothing when none arrives within timeout.
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout);

  private:
    explicit UdpReceiver(std::shared_ptr<IpSocket> socket) : socket_(std::move(socket)) {}
    std::shared_ptr<IpSocket> socket_;
    // The groups joined here (host byte order). Winsock has no IP_MULTICAST_ALL, and under
    // Wine a socket also sees the groups that other sockets joined, so receive() drops
    // datagrams addressed to any other group where the system tells the destination.
    std::vector<std::uint32_t> groups_;
};

// Names of the network interfaces that are up (getifaddrs on POSIX).
std::vector<std::string> interfacesUp();

}  // namespace qv::platform
