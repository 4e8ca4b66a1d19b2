// The system calls under TcpStream, TcpListener and BroadcastPort, one implementation per OS;
// the order of the steps is in shared/. Internal to the platform layer. Addresses and ports
// are in host byte order; handles are kNoSocket (-1) when there is none.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace qv::platform::socket_calls {

enum class Readiness { ready, timeout, failed };

// A new IPv4 socket, stream (TCP) or datagram (UDP); Winsock is started first on Windows.
std::intptr_t openSocket(bool stream, std::string& error);
// Waits until the socket has something to read (a datagram, stream bytes, the peer's close or a
// connection to accept), at most timeout.
Readiness waitReadable(std::intptr_t handle, std::chrono::milliseconds timeout);

// Pushes small writes out at once (TCP_NODELAY).
void sendWithoutDelay(std::intptr_t handle);
// Lets a listener take its port again while old connections linger (POSIX SO_REUSEADDR), and
// keeps other programs from taking it over (Windows SO_EXCLUSIVEADDRUSE). A refusal is no error.
void keepListeningPort(std::intptr_t handle);
// SO_REUSEADDR and SO_BROADCAST.
bool shareAndBroadcast(std::intptr_t handle, std::string& error);

bool bindTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, std::string& error);
bool startListening(std::intptr_t handle, std::string& error);
bool connectTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, std::string& error);
// The accepted connection, or kNoSocket.
std::intptr_t acceptOne(std::intptr_t handle);
// 0 when the system cannot tell.
std::uint16_t localPort(std::intptr_t handle);
std::uint32_t peerAddress(std::intptr_t handle);

// Bytes received (> 0), 0 when the peer closed, < 0 on failure.
long long receiveSome(std::intptr_t handle, std::span<std::uint8_t> into);
// Bytes sent (> 0), or <= 0 on failure. Never raises SIGPIPE.
long long sendSome(std::intptr_t handle, std::span<const std::uint8_t> bytes);
// One datagram's length and sender, or < 0 on failure.
long long receiveDatagram(std::intptr_t handle, std::span<std::uint8_t> into, std::uint32_t& from,
                          std::uint16_t& fromPort);
bool sendDatagram(std::intptr_t handle, std::span<const std::uint8_t> datagram,
                  std::uint32_t address, std::uint16_t port);

}  // namespace qv::platform::socket_calls
