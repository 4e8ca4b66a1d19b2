#include "platform/shared/socket_calls.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "platform/shared/receiver_calls.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/winsock_startup.h"

namespace qv::platform::socket_calls {

namespace {

std::string lastError(const char* what) {
    return std::string(what) + ": " +
           win32::systemMessage(static_cast<unsigned long>(WSAGetLastError()));
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    return at;
}

SOCKET sock(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

bool setFlag(std::intptr_t handle, int level, int option) {
    BOOL on = TRUE;
    return ::setsockopt(sock(handle), level, option, reinterpret_cast<const char*>(&on),
                        sizeof(on)) == 0;
}

int clampedLength(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

std::intptr_t openSocket(bool stream, std::string& error) {
    win32::startWinsockOnce();
    const SOCKET s = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        error = lastError("socket");
        return receiver_calls::kNoSocket;
    }
    return static_cast<std::intptr_t>(s);
}

Readiness waitReadable(std::intptr_t handle, std::chrono::milliseconds timeout) {
    const long long ms = std::clamp<long long>(timeout.count(), 0, 60'000);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(sock(handle), &readable);
    timeval wait{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000 * 1000)};
    const int n = ::select(0, &readable, nullptr, nullptr, &wait);
    if (n == SOCKET_ERROR)
        return Readiness::failed;
    return n == 0 ? Readiness::timeout : Readiness::ready;
}

void sendWithoutDelay(std::intptr_t handle) {
    setFlag(handle, IPPROTO_TCP, TCP_NODELAY);
}

// Windows binds past TIME_WAIT by default; its SO_REUSEADDR would let another program take the
// port over, so the listener claims it exclusively instead.
void keepListeningPort(std::intptr_t handle) {
    setFlag(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE);
}

bool shareAndBroadcast(std::intptr_t handle, std::string& error) {
    if (!setFlag(handle, SOL_SOCKET, SO_REUSEADDR) || !setFlag(handle, SOL_SOCKET, SO_BROADCAST)) {
        error = lastError("setsockopt");
        return false;
    }
    return true;
}

bool bindTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, std::string& error) {
    const sockaddr_in at = socketAddress(address, port);
    if (::bind(sock(handle), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        error = lastError("bind");
        return false;
    }
    return true;
}

bool startListening(std::intptr_t handle, std::string& error) {
    if (::listen(sock(handle), SOMAXCONN) != 0) {
        error = lastError("listen");
        return false;
    }
    return true;
}

bool connectTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port,
               std::string& error) {
    const sockaddr_in to = socketAddress(address, port);
    if (::connect(sock(handle), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        error = lastError("connect");
        return false;
    }
    return true;
}

std::intptr_t acceptOne(std::intptr_t handle) {
    const SOCKET accepted = ::accept(sock(handle), nullptr, nullptr);
    return accepted == INVALID_SOCKET ? receiver_calls::kNoSocket
                                      : static_cast<std::intptr_t>(accepted);
}

std::uint16_t localPort(std::intptr_t handle) {
    sockaddr_in at{};
    int length = sizeof(at);
    if (::getsockname(sock(handle), reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return 0;
    return ntohs(at.sin_port);
}

std::uint32_t peerAddress(std::intptr_t handle) {
    sockaddr_in peer{};
    int length = sizeof(peer);
    if (::getpeername(sock(handle), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return 0;
    return ntohl(peer.sin_addr.s_addr);
}

long long receiveSome(std::intptr_t handle, std::span<std::uint8_t> into) {
    return ::recv(sock(handle), reinterpret_cast<char*>(into.data()), clampedLength(into.size()),
                  0);
}

long long sendSome(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
    return ::send(sock(handle), reinterpret_cast<const char*>(bytes.data()),
                  clampedLength(bytes.size()), 0);
}

long long receiveDatagram(std::intptr_t handle, std::span<std::uint8_t> into, std::uint32_t& from,
                          std::uint16_t& fromPort) {
    sockaddr_in sender{};
    int length = sizeof(sender);
    const int n =
        ::recvfrom(sock(handle), reinterpret_cast<char*>(into.data()), clampedLength(into.size()),
                   0, reinterpret_cast<sockaddr*>(&sender), &length);
    from = ntohl(sender.sin_addr.s_addr);
    fromPort = ntohs(sender.sin_port);
    return n;
}

bool sendDatagram(std::intptr_t handle, std::span<const std::uint8_t> datagram,
                  std::uint32_t address, std::uint16_t port) {
    if (datagram.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const sockaddr_in to = socketAddress(address, port);
    return ::sendto(sock(handle), reinterpret_cast<const char*>(datagram.data()),
                    static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof(to)) != SOCKET_ERROR;
}

}  // namespace qv::platform::socket_calls
