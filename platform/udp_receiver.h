// A receiving UDP socket for tests and tools that listen to what the senders send.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::platform {

class UdpReceiver {
  public:
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;
    UdpReceiver(UdpReceiver&& other) noexcept;
    UdpReceiver& operator=(UdpReceiver&& other) noexcept;
    ~UdpReceiver();

    // Binds 127.0.0.1:port without SO_REUSEADDR, so a port already taken fails loudly rather
    // than splitting the datagrams between two listeners.
    static std::optional<UdpReceiver> bindLoopback(std::uint16_t port, std::string& error);
    // Binds INADDR_ANY:port with SO_REUSEADDR, turns IP_MULTICAST_ALL off (Linux) so only the
    // groups joined here arrive, and joins each group on the interface 127.0.0.1.
    static std::optional<UdpReceiver> joinGroups(std::uint16_t port,
                                                 const std::vector<std::string>& groups,
                                                 std::string& error);

    // The next datagram, or nothing when none arrives within timeout.
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout);

  private:
    explicit UdpReceiver(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;
    // The groups joined here (network byte order). Winsock has no IP_MULTICAST_ALL, and under
    // Wine a socket also sees the groups that other sockets joined, so receive() on Windows
    // drops datagrams addressed to any other group.
    std::vector<std::uint32_t> groups_;
};

// Names of the network interfaces that are up (getifaddrs on POSIX).
std::vector<std::string> interfacesUp();

}  // namespace qv::platform
