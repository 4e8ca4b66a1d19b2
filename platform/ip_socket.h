// An IPv4 TCP or UDP socket, alike on both systems: a refused connect shows at once in the
// wait for writability, a dead peer never raises a signal, and an oversize datagram fails
// instead of arriving cut. HSDsp's socket module uses it non-blocking; TcpStream, TcpListener,
// BroadcastPort and UdpReceiver are built on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/result.h"

namespace qv::platform {

class IpSocket {
  public:
    enum class Kind { tcp, udp };
    // Address and port in host byte order; address 0 is any address.
    struct Address {
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
    };
    enum class Failure {
        // Nothing can be done now (also a connect that has started). Carries no text.
        wouldBlock,
        isConnected,
        noAddressFamily,
        // A datagram longer than the buffer; it is gone.
        messageTooLong,
        other,
    };
    template <class T>
    using Outcome = Result<T, Failure>;
    enum class WaitFor { read, write };
    enum class Ready {
        ready,
        timedOut,
        failed,
        // The exception condition fired without the wanted one (a refused connect).
        exception,
    };
    enum class Direction { receive, send };

    // A new socket (the system's sockets started first where they need it).
    static Outcome<std::shared_ptr<IpSocket>> open(Kind kind);
    IpSocket(const IpSocket&) = delete;
    IpSocket& operator=(const IpSocket&) = delete;
    // Releases the descriptor: only the last holder can get here, so no thread waits on it.
    ~IpSocket();

    Outcome<void> setNonBlocking();
    // Set the option and read it back.
    Outcome<void> setReuseAddress();
    Outcome<void> setBroadcast();
    void setNoDelay(bool on);
    // Whether TCP_NODELAY is on now, as the system reports it.
    bool noDelay() const;
    // A larger receive buffer for long bursts; a refusal is not an error.
    void setReceiveBuffer(int bytes);
    // A listener's port: taken again at once after a restart while old connections linger,
    // and kept from other programs.
    void keepListeningPort();
    // Keeps later sockets that ask to share the port from taking it over.
    void claimPortExclusively();
    // Lets only the multicast groups joined on this socket through, as far as the system can
    // (see receiveWithDestination).
    Outcome<void> keepToJoinedGroups();
    Outcome<void> joinGroup(std::uint32_t group, std::uint32_t interfaceAddress);

    Outcome<void> bind(Address address);
    Outcome<Address> localAddress() const;
    Outcome<Address> peerAddress() const;
    // The system's longest queue of connections not yet accepted (SOMAXCONN).
    static constexpr int kLongestBacklog = -1;
    Outcome<void> listen(int backlog);
    Outcome<std::shared_ptr<IpSocket>> accept();
    // A non-blocking connect that has started fails with Failure::wouldBlock.
    Outcome<void> connect(Address address);

    // Bytes moved; 0 on a receive means the peer has closed.
    Outcome<std::int32_t> send(const void* data, std::int32_t length);
    Outcome<std::int32_t> sendTo(const void* data, std::int32_t length, Address to);
    Outcome<std::int32_t> receive(void* buffer, std::int32_t length, bool peek);
    Outcome<std::int32_t> receiveFrom(void* buffer, std::int32_t length, Address& from);
    // One datagram; destination is its destination address where the system has to tell it
    // for keepToJoinedGroups (Windows), else 0.
    Outcome<std::int32_t> receiveWithDestination(void* buffer, std::int32_t length,
                                                 std::uint32_t& destination);
    Outcome<void> shutdown(Direction direction);

    // Waits up to ms (0 only looks) for the socket to become readable or writable; also ends,
    // as failed, soon after another thread closes the socket.
    Ready wait(WaitFor what, std::int64_t ms);
    // Shuts both directions down, which wakes the threads waiting on the socket; the
    // descriptor is released with the last holder.
    void close();
    bool isClosed() const { return closed_.load(); }

    // The system's handle, for callers that hand it on.
    std::intptr_t handle() const { return handle_; }

  private:
    explicit IpSocket(std::intptr_t handle) : handle_(handle) {}
    static Outcome<std::shared_ptr<IpSocket>> adopt(std::intptr_t handle, const char* what);

    const std::intptr_t handle_;
    std::atomic<bool> closed_{false};
};

// The dotted-decimal IPv4 address in host byte order, or an error naming the text.
Result<std::uint32_t> parseIpv4(const std::string& text);

}  // namespace qv::platform
