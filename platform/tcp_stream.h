// One connected IPv4 TCP stream, blocking: a server's side of an accepted connection, or a
// small client.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/ip_socket.h"

namespace qv::platform {

class TcpStream {
  public:
    struct Received {
        enum class Status { data, closed, timeout, failed };
        Status status = Status::timeout;
        std::size_t count = 0;  // bytes received, for data
    };

    // Connects to address:port (host byte order). Request and reply traffic: TCP_NODELAY is set
    // on every stream so a small reply is not held back for Nagle.
    static IpSocket::Outcome<TcpStream> connect(std::uint32_t address, std::uint16_t port);
    // Waits up to timeout for bytes, then receives what is there (at most into.size()).
    Received receive(std::span<std::uint8_t> into, std::chrono::milliseconds timeout);
    // Blocks until bytes come or the peer closes, with no wait before: one system call a
    // receive, the floor a benchmark measures request and reply traffic against.
    Received receive(std::span<std::uint8_t> into);
    // Sends every byte, blocking. Never raises SIGPIPE.
    IpSocket::Outcome<void> sendAll(std::span<const std::uint8_t> bytes);
    // The peer's IPv4 address in host byte order, 0 when unknown.
    std::uint32_t peerAddress() const;

  private:
    friend class TcpListener;  // hands over the sockets it accepts
    explicit TcpStream(std::shared_ptr<IpSocket> socket) : socket_(std::move(socket)) {}
    std::shared_ptr<IpSocket> socket_;
};

}  // namespace qv::platform
