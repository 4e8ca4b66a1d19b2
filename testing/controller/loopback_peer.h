// The far end of the socket tests, on the platform's sockets directly: a loopback listener
// and blocking reads with a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ip_socket.h"

namespace hsdsp::testing {

inline constexpr std::uint32_t kLoopback = 0x7F000001;

class LoopbackListener {
  public:
    LoopbackListener();
    std::int32_t Port() const { return port_; }
    // The next connection, or null when none comes within the time.
    std::shared_ptr<qv::platform::IpSocket> Accept(std::chrono::milliseconds limit);

  private:
    std::shared_ptr<qv::platform::IpSocket> socket_;
    std::int32_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (TCP) or is bound to (UDP) right now.
std::int32_t FreePort(qv::platform::IpSocket::Kind kind);

// What arrives within the time, up to want bytes; stops early at the end of the stream.
std::vector<std::uint8_t> ReadFor(qv::platform::IpSocket& socket, std::size_t want,
                                  std::chrono::milliseconds limit);

// Milliseconds from start until now.
inline std::int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// A UDP socket bound to 127.0.0.1 on a port the system chooses.
std::shared_ptr<qv::platform::IpSocket> BoundUdp(std::int32_t& port);

}  // namespace hsdsp::testing
