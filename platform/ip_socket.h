// An IPv4 TCP or UDP socket for non-blocking use, alike on both systems: a refused connect
// shows at once in the wait for writability, a dead peer never raises a signal, and an
// oversize datagram fails instead of arriving cut.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace qv::platform {

class IpSocket {
  public:
    enum class Kind { tcp, udp };
    // Address and port in host byte order; address 0 is any address.
    struct Address {
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
    };
    enum class Error {
        none,
        // Nothing can be done now (also a connect that has started).
        wouldBlock,
        isConnected,
        noAddressFamily,
        // A datagram longer than the buffer; it is gone.
        messageTooLong,
        other,
    };
    // count is the bytes moved; 0 with Error::none on a receive means the peer has closed.
    struct Io {
        std::int32_t count = 0;
        Error error = Error::none;
    };
    enum class WaitFor { read, write };
    enum class Ready {
        ready,
        timedOut,
        failed,
        // The exception condition fired without the wanted one (a refused connect).
        exception,
    };
    enum class Direction { receive, send };

    // A new socket (the system's sockets started first where they need it), or null with error.
    static std::shared_ptr<IpSocket> open(Kind kind, Error& error);
    IpSocket(const IpSocket&) = delete;
    IpSocket& operator=(const IpSocket&) = delete;
    // Releases the descriptor: only the last holder can get here, so no thread waits on it.
    ~IpSocket();

    Error setNonBlocking();
    // Sets the option and reads it back.
    Error setReuseAddress();
    Error setBroadcast();
    void setNoDelay(bool on);

    Error bind(Address address);
    Error localAddress(Address& address) const;
    Error peerAddress(Address& address) const;
    Error listen(int backlog);
    std::shared_ptr<IpSocket> accept(Error& error);
    // A non-blocking connect that has started answers Error::wouldBlock.
    Error connect(Address address);

    Io send(const void* data, std::int32_t length);
    Io sendTo(const void* data, std::int32_t length, Address to);
    Io receive(void* buffer, std::int32_t length, bool peek);
    Io receiveFrom(void* buffer, std::int32_t length, Address& from);
    Error shutdown(Direction direction);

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
    static std::shared_ptr<IpSocket> adopt(std::intptr_t handle, Error& error);
    Ready waitOnce(WaitFor what, int ms);
    void shutdownBoth();

    const std::intptr_t handle_;
    std::atomic<bool> closed_{false};
};

}  // namespace qv::platform
