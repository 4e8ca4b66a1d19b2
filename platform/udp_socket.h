// A send-only IPv4 UDP socket: neither bound nor connected, no options set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace qv::platform {

// Why UdpSocket::sendTo failed, with the system's own code, so the caller can report it.
struct UdpSendFailure {
    enum class Step {
        // The address text was rejected. system is the converter's return value
        // (InetPtonW on Windows, inet_pton on POSIX); the datagram was not sent.
        badAddress,
        // The system refused the datagram. system is WSAGetLastError() on Windows, errno on
        // POSIX.
        sendFailed,
    };
    Step step = Step::sendFailed;
    int system = 0;
};

// One datagram of a batch and where it goes, as sendTo takes them; address is zero-terminated.
struct UdpDatagram {
    std::span<const std::uint8_t> bytes;
    const char* address;
    std::uint16_t port;
};

// A datagram of a batch that was not sent: its index in the batch and why.
struct UdpBatchFailure {
    std::size_t index;
    UdpSendFailure failure;
};

// Move-only owner of one socket handle. A default-constructed object holds no socket; sending
// through it fails in the system's send call like any invalid handle would.
class UdpSocket {
  public:
    UdpSocket() = default;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    // Closes the socket (Windows: closesocket, then WSACleanup for the reference open() took).
    ~UdpSocket();

    // Creates an AF_INET/SOCK_DGRAM socket, protocol 0 (Windows: WSAStartup(2) first, its result
    // not examined; one start-up reference per call). Never throws; on failure isOpen() is false
    // and the caller reports "Unable to create socket!".
    static UdpSocket open();

    bool isOpen() const;

    // Sends one datagram to a dotted-decimal IPv4 address and a port in host byte order. The
    // address is converted anew on every call (Windows: widened, InetPtonW; POSIX: inet_pton);
    // a return value other than 1 gives badAddress. Then one sendto with flags 0; an error
    // gives sendFailed. Nothing is written, queued or retried here.
    Result<void, UdpSendFailure> sendTo(std::span<const std::uint8_t> datagram,
                                        const std::string& address, std::uint16_t port);

    // Sends the datagrams in order, each as sendTo would, in as few system calls as the system
    // allows, and answers the ones not sent, in order. Linux hands up to 64 to one sendmmsg,
    // and passes a run of datagrams of one size to one destination that lie one after another
    // in memory as one send that the system cuts into those datagrams (UDP segmentation); where
    // that is refused the run goes one datagram at a time. Windows has no call that sends
    // datagrams to several destinations at once, and sends them one by one.
    std::vector<UdpBatchFailure> sendBatch(std::span<const UdpDatagram> datagrams);

  private:
    void close();

    // A SOCKET (Windows) or file descriptor (POSIX); -1 / INVALID_SOCKET when none.
    std::intptr_t handle_ = -1;
    bool startedUp_ = false;        // Windows: this object holds a WSAStartup reference
    bool segmentsRefused_ = false;  // Linux: the system refused a segmented send once
};

}  // namespace qv::platform
