// The system calls that UdpReceiver's shared set-up makes, one implementation per OS beside
// that OS's receive(). Internal to the platform layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::platform::receiver_calls {

// No socket is -1 on both systems: INVALID_SOCKET is ~0 on Windows.
inline constexpr std::intptr_t kNoSocket = -1;

// A new IPv4 datagram socket (Windows: Winsock started first), or kNoSocket with error set.
std::intptr_t openDatagramSocket(std::string& error);
void closeSocket(std::intptr_t handle);

// A large receive buffer for long bursts; a refusal is not an error.
void enlargeReceiveBuffer(std::intptr_t handle);
// Keeps other sockets from taking over the port that a loopback listener binds (Windows lets a
// later SO_REUSEADDR socket do so; POSIX does not). A refusal is not an error.
void claimPortExclusively(std::intptr_t handle);
// SO_REUSEADDR, so several group listeners can share a port.
bool allowSharedPort(std::intptr_t handle, std::string& error);
// Lets only the groups joined on this socket through: Linux turns IP_MULTICAST_ALL off;
// Windows asks for each datagram's destination, which receive() checks.
bool keepToJoinedGroups(std::intptr_t handle, std::string& error);
// Binds address:port, both in host byte order; what names the step in the error.
bool bindTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, const char* what,
            std::string& error);
// The dotted-decimal address in network byte order, or nothing when it is not one.
std::optional<std::uint32_t> parseIpv4(const std::string& text);
// Joins the group (network byte order) on the interface 127.0.0.1.
bool joinOnLoopback(std::intptr_t handle, std::uint32_t group, const std::string& what,
                    std::string& error);

}  // namespace qv::platform::receiver_calls
