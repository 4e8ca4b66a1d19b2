#include "platform/udp_socket.h"

#include <utility>

namespace qv::platform {

// No socket is -1 on both systems: INVALID_SOCKET is ~0 on Windows.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      startedUp_(std::exchange(other.startedUp_, false)),
      segmentsRefused_(std::exchange(other.segmentsRefused_, false)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
        startedUp_ = std::exchange(other.startedUp_, false);
        segmentsRefused_ = std::exchange(other.segmentsRefused_, false);
    }
    return *this;
}

UdpSocket::~UdpSocket() {
    close();
}

}  // namespace qv::platform
