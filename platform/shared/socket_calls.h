// The system's socket calls under IpSocket, one implementation per OS; what is done with them
// is in shared/. Internal to the platform layer. Addresses are IPv4 in host byte order.
#pragma once

#include <cstdint>

#include "platform/ip_socket.h"
#include "platform/result.h"

namespace qv::platform::socket_calls {

using Handle = std::intptr_t;
// No socket is -1 on both systems: INVALID_SOCKET is ~0 on Windows.
inline constexpr Handle kNoSocket = -1;

enum class Flag { reuseAddress, broadcast, noDelay };

// The failure of this thread's last socket call: its kind, and "what: " with the system's text.
Error<IpSocket::Failure> lastFailure(const char* what);
// The system's code of this thread's last socket call's failure (errno, WSAGetLastError()).
int lastError();
// The system's code for a datagram too long to send (EMSGSIZE, WSAEMSGSIZE).
extern const int kMessageTooLong;

// A new IPv4 socket, stream (TCP) or datagram (UDP), or kNoSocket; the system's sockets are
// started first where they need it.
Handle open(IpSocket::Kind kind);
void close(Handle handle);
bool setNonBlocking(Handle handle);
// Sets the option and reads it back.
bool setFlag(Handle handle, Flag flag, bool on);
// The option as the system holds it now; false when it cannot be read.
bool flag(Handle handle, Flag which);
// Refusals of these are not errors: a smaller buffer, or a port another program may share.
void setReceiveBuffer(Handle handle, int bytes);
// Lets a listener take its port again while old connections linger (POSIX SO_REUSEADDR), and
// keeps other programs from taking it over (Windows SO_EXCLUSIVEADDRUSE).
void keepListeningPort(Handle handle);
// Keeps a later SO_REUSEADDR socket from taking over the port (Windows allows it; POSIX not).
void claimPortExclusively(Handle handle);
// Lets only the groups joined on this socket through: Linux turns IP_MULTICAST_ALL off;
// Windows asks for each datagram's destination, which receiveWithDestination reports.
bool keepToJoinedGroups(Handle handle);
bool joinGroup(Handle handle, std::uint32_t group, std::uint32_t interfaceAddress);
// The dotted-decimal address, or nothing when it is not one.
bool parseIpv4(const char* text, std::uint32_t& address);

bool bind(Handle handle, IpSocket::Address address);
bool localAddress(Handle handle, IpSocket::Address& address);
bool peerAddress(Handle handle, IpSocket::Address& address);
bool listen(Handle handle, int backlog);
// The accepted connection, or kNoSocket.
Handle accept(Handle handle);
bool connect(Handle handle, IpSocket::Address address);

// Bytes moved, or < 0 on failure. A datagram longer than length answers more than length
// (POSIX) or fails (Windows); it is gone either way. Sends never raise SIGPIPE.
long long send(Handle handle, const void* data, std::int32_t length);
long long sendTo(Handle handle, const void* data, std::int32_t length, IpSocket::Address to);
long long receive(Handle handle, void* buffer, std::int32_t length, bool peek);
long long receiveFrom(Handle handle, void* buffer, std::int32_t length, IpSocket::Address& from);
// destination: the datagram's destination address where the system reports it, else 0.
long long receiveWithDestination(Handle handle, void* buffer, std::int32_t length,
                                 std::uint32_t& destination);

bool shutdown(Handle handle, IpSocket::Direction direction);
void shutdownBoth(Handle handle);
// One wait of at most ms; a refused connect shows as exception on a write wait.
IpSocket::Ready waitOnce(Handle handle, IpSocket::WaitFor what, int ms);

}  // namespace qv::platform::socket_calls
