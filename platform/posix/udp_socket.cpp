#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qv::platform {

namespace {

Error<UdpSendFailure> failedSend(int code) {
    return {{UdpSendFailure::Step::sendFailed, code}, "sendto failed"};
}

}  // namespace

UdpSocket UdpSocket::open() {
    UdpSocket s;
    s.handle_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    return s;
}

bool UdpSocket::isOpen() const {
    return handle_ >= 0;
}

Result<void, UdpSendFailure> UdpSocket::sendTo(std::span<const std::uint8_t> datagram,
                                               const std::string& address, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    const int converted = ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (converted != 1)
        return Error<UdpSendFailure>{{UdpSendFailure::Step::badAddress, converted},
                                     "inet_pton: not an IPv4 address: " + address};
    const ssize_t sent = ::sendto(static_cast<int>(handle_), datagram.data(), datagram.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    if (sent < 0)
        return failedSend(errno);
    return {};
}

void UdpSocket::close() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace qv::platform
