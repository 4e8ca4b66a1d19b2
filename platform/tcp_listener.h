// A listening IPv4 TCP socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ip_socket.h"
#include "platform/tcp_stream.h"

namespace qv::platform {

class TcpListener {
  public:
    // Listens on address:port (host byte order); port 0 lets the system pick one. A restarted
    // server can take its port again while old connections linger in TIME_WAIT.
    static IpSocket::Outcome<TcpListener> listen(std::uint32_t address, std::uint16_t port);

    // The port listened on, in host byte order.
    std::uint16_t port() const { return port_; }
    // The next connection, or nothing when none arrives within timeout.
    std::optional<TcpStream> accept(std::chrono::milliseconds timeout);

  private:
    TcpListener(std::shared_ptr<IpSocket> socket, std::uint16_t port)
        : socket_(std::move(socket)), port_(port) {}
    std::shared_ptr<IpSocket> socket_;
    std::uint16_t port_ = 0;
};

}  // namespace qv::platform
