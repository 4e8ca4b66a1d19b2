#include "platform/shared/socket_calls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/shared/receiver_calls.h"

namespace qv::platform::socket_calls {

namespace {

std::string lastError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    return at;
}

int fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

}  // namespace

std::intptr_t openSocket(bool stream, std::string& error) {
    const int s = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (s < 0)
        error = lastError("socket");
    return s < 0 ? receiver_calls::kNoSocket : s;
}

Readiness waitReadable(std::intptr_t handle, std::chrono::milliseconds timeout) {
    pollfd waiting{fd(handle), POLLIN, 0};
    const int ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60'000));
    const int n = ::poll(&waiting, 1, ms);
    if (n < 0)
        return errno == EINTR ? Readiness::timeout : Readiness::failed;
    return n == 0 ? Readiness::timeout : Readiness::ready;
}

void sendWithoutDelay(std::intptr_t handle) {
    int on = 1;
    ::setsockopt(fd(handle), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

void keepListeningPort(std::intptr_t handle) {
    int on = 1;
    ::setsockopt(fd(handle), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

bool shareAndBroadcast(std::intptr_t handle, std::string& error) {
    int on = 1;
    if (::setsockopt(fd(handle), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
        ::setsockopt(fd(handle), SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
        error = lastError("setsockopt");
        return false;
    }
    return true;
}

bool bindTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, std::string& error) {
    const sockaddr_in at = socketAddress(address, port);
    if (::bind(fd(handle), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        error = lastError("bind");
        return false;
    }
    return true;
}

bool startListening(std::intptr_t handle, std::string& error) {
    if (::listen(fd(handle), SOMAXCONN) != 0) {
        error = lastError("listen");
        return false;
    }
    return true;
}

bool connectTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port,
               std::string& error) {
    const sockaddr_in to = socketAddress(address, port);
    if (::connect(fd(handle), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        error = lastError("connect");
        return false;
    }
    return true;
}

std::intptr_t acceptOne(std::intptr_t handle) {
    const int accepted = ::accept(fd(handle), nullptr, nullptr);
    return accepted < 0 ? receiver_calls::kNoSocket : accepted;
}

std::uint16_t localPort(std::intptr_t handle) {
    sockaddr_in at{};
    socklen_t length = sizeof(at);
    if (::getsockname(fd(handle), reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return 0;
    return ntohs(at.sin_port);
}

std::uint32_t peerAddress(std::intptr_t handle) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    if (::getpeername(fd(handle), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return 0;
    return ntohl(peer.sin_addr.s_addr);
}

long long receiveSome(std::intptr_t handle, std::span<std::uint8_t> into) {
    return ::recv(fd(handle), into.data(), into.size(), 0);
}

long long sendSome(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
    ssize_t n = 0;
    do {
        n = ::send(fd(handle), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

long long receiveDatagram(std::intptr_t handle, std::span<std::uint8_t> into, std::uint32_t& from,
                          std::uint16_t& fromPort) {
    sockaddr_in sender{};
    socklen_t length = sizeof(sender);
    const ssize_t n = ::recvfrom(fd(handle), into.data(), into.size(), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
    from = ntohl(sender.sin_addr.s_addr);
    fromPort = ntohs(sender.sin_port);
    return n;
}

bool sendDatagram(std::intptr_t handle, std::span<const std::uint8_t> datagram,
                  std::uint32_t address, std::uint16_t port) {
    const sockaddr_in to = socketAddress(address, port);
    return ::sendto(fd(handle), datagram.data(), datagram.size(), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof(to)) >= 0;
}

}  // namespace qv::platform::socket_calls
