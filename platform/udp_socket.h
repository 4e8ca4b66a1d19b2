// A send-only IPv4 UDP socket: neither bound nor connected, no options set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ip_socket.h"
#include "platform/result.h"

namespace qv::platform {

// Why UdpSocket::sendTo failed, with the system's own code, so the caller can report it.
struct UdpSendFailure {
    enum class Step {
        // The address text is not a dotted-decimal IPv4 address. system is the converter's
        // answer, 0; the datagram was not sent.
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
    ~UdpSocket();

    // Creates an IPv4 datagram socket with the platform's socket calls (which start the
    // system's sockets once per process where they need it). Never throws; on failure isOpen()
    // is false and the caller reports "Unable to create socket!".
    static UdpSocket open();

    bool isOpen() const;

    // Sends one datagram to a dotted-decimal IPv4 address and a port in host byte order. The
    // address is converted anew on every call by the platform's parseIpv4; a text it refuses
    // gives badAddress. Then one send; an error gives sendFailed. Nothing is written, queued
    // or retried here.
    Result<void, UdpSendFailure> sendTo(std::span<const std::uint8_t> datagram,
                                        const std::string& address, std::uint16_t port);

    // Sends the datagrams in order, each as sendTo would, in as few system calls as the system
    // allows, and answers the ones not sent, in order. Linux hands up to 64 to one sendmmsg,
    // and passes a run of datagrams of one size to one destination that lie one after another
    // in memory as one send that the system cuts into those datagrams (UDP segmentation); where
    // that is refused the run goes one datagram at a time. Windows has no call that sends
    // datagrams to several destinations at once: it sends such a run as one segmented send
    // where the system offers segmentation (Windows 10 2004 on), the other datagrams one by one.
    std::vector<UdpBatchFailure> sendBatch(std::span<const UdpDatagram> datagrams);

  private:
    void close();
    // One datagram to an address already converted.
    Result<void, UdpSendFailure> sendToAddress(std::span<const std::uint8_t> datagram,
                                               IpSocket::Address to);

    // A SOCKET (Windows) or file descriptor (POSIX); -1 / INVALID_SOCKET when none.
    std::intptr_t handle_ = -1;
    // The system refused a segmented send once, or (Windows) does not offer segmentation.
    bool segmentsRefused_ = false;
    bool segmentsAsked_ = false;  // Windows: whether the system offers it was asked
};

}  // namespace qv::platform
