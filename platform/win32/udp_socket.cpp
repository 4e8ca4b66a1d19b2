#include "platform/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

#include "platform/win32/win32_text.h"

namespace qv::platform {

namespace {

Error<UdpSendFailure> failedSend(int code) {
    return {{UdpSendFailure::Step::sendFailed, code}, "sendto failed"};
}

}  // namespace

namespace {

constexpr std::intptr_t noSocket = static_cast<std::intptr_t>(INVALID_SOCKET);
static_assert(noSocket == -1, "the shared move operations take -1 for no socket");

}  // namespace

UdpSocket UdpSocket::open() {
    UdpSocket s;
    WSADATA data;
    // Only a successful start-up is a reference that close() may give back.
    s.startedUp_ = WSAStartup(2, &data) == 0;
    s.handle_ = static_cast<std::intptr_t>(::socket(AF_INET, SOCK_DGRAM, 0));
    return s;
}

bool UdpSocket::isOpen() const {
    return handle_ != noSocket;
}

Result<void, UdpSendFailure> UdpSocket::sendTo(std::span<const std::uint8_t> datagram,
                                               const std::string& address, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    const std::wstring wide = win32::widen(address);
    const int converted = InetPtonW(AF_INET, wide.c_str(), &to.sin_addr);
    if (converted != 1)
        return Error<UdpSendFailure>{{UdpSendFailure::Step::badAddress, converted},
                                     "InetPtonW: not an IPv4 address: " + address};
    if (datagram.size() > static_cast<std::size_t>(INT_MAX))
        return Error<UdpSendFailure>{{UdpSendFailure::Step::sendFailed, WSAEMSGSIZE},
                                     "sendto: too long"};
    const int sent = ::sendto(
        static_cast<SOCKET>(handle_), reinterpret_cast<const char*>(datagram.data()),
        static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    if (sent == SOCKET_ERROR)
        return failedSend(WSAGetLastError());
    return {};
}

std::vector<UdpBatchFailure> UdpSocket::sendBatch(std::span<const UdpDatagram> datagrams) {
    std::vector<UdpBatchFailure> failures;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const UdpDatagram& d = datagrams[i];
        const auto sent = sendTo(d.bytes, d.address, d.port);
        if (!sent)
            failures.push_back({i, sent.error().code});
    }
    return failures;
}

void UdpSocket::close() {
    if (handle_ != noSocket)
        ::closesocket(static_cast<SOCKET>(handle_));
    handle_ = noSocket;
    if (startedUp_)
        WSACleanup();
    startedUp_ = false;
}

}  // namespace qv::platform
