/*
 * Owns one UDP handle and sends datagrams on it, reporting a failure as a step and a system code.
 * kNoSocket marks the empty state: a failed open() and a moved-from socket hold it, and close()
 * returns to it, so a handle is closed once. sendTo() parses the address text and leaves the
 * sending to sendToAddress().
 */
#include "platform/udp_socket.h"

#include <limits>
#include <utility>

#include "platform/shared/socket_calls.h"

namespace qv::platform {

namespace calls = socket_calls;

// Both segment flags travel with the handle, and other is left with neither set.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, calls::kNoSocket)),
      segmentsRefused_(std::exchange(other.segmentsRefused_, false)),
      segmentsAsked_(std::exchange(other.segmentsAsked_, false)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this check a self-move would close the handle and end up with kNoSocket.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, calls::kNoSocket);
        segmentsRefused_ = std::exchange(other.segmentsRefused_, false);
        segmentsAsked_ = std::exchange(other.segmentsAsked_, false);
    }
    return *this;
}

UdpSocket::~UdpSocket() {
    close();
}

UdpSocket UdpSocket::open() {
    UdpSocket s;
    s.handle_ = calls::open(IpSocket::Kind::udp);
    return s;
}

bool UdpSocket::isOpen() const {
    return handle_ != calls::kNoSocket;
}

void UdpSocket::close() {
    if (isOpen())
        calls::close(handle_);
    handle_ = calls::kNoSocket;
}

Result<void, UdpSendFailure> UdpSocket::sendTo(std::span<const std::uint8_t> datagram,
                                               const std::string& address, std::uint16_t port) {
    std::uint32_t ip = 0;
    if (!calls::parseIpv4(address.c_str(), ip))
        return Error<UdpSendFailure>{{UdpSendFailure::Step::badAddress, 0},
                                     "not an IPv4 address: " + address};
    return sendToAddress(datagram, {ip, port});
}

Result<void, UdpSendFailure> UdpSocket::sendToAddress(std::span<const std::uint8_t> datagram,
                                                      IpSocket::Address to) {
    // Longer than any datagram; the system's calls take a 32-bit length.
    if (datagram.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Error<UdpSendFailure>{{UdpSendFailure::Step::sendFailed, calls::kMessageTooLong},
                                     "sendto: too long"};
    // An empty datagram may answer 0, so only a negative count is a failure. Braces evaluate left
    // to right, so lastError() is read before the text is built and cannot be changed by it.
    if (calls::sendTo(handle_, datagram.data(), static_cast<std::int32_t>(datagram.size()), to) < 0)
        return Error<UdpSendFailure>{{UdpSendFailure::Step::sendFailed, calls::lastError()},
                                     "sendto failed"};
    return {};
}

}  // namespace qv::platform
