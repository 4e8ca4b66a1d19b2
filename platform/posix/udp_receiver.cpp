#include "platform/udp_receiver.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace qv::platform {

namespace {

std::string lastError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

UdpReceiver::UdpReceiver(UdpReceiver&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

UdpReceiver& UdpReceiver::operator=(UdpReceiver&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0)
            ::close(static_cast<int>(handle_));
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

UdpReceiver::~UdpReceiver() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

std::optional<UdpReceiver> UdpReceiver::bindLoopback(std::uint16_t port, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        error = lastError("socket");
        return std::nullopt;
    }
    UdpReceiver receiver(fd);
    int big = 1 << 22;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        error = lastError("bind 127.0.0.1");
        return std::nullopt;
    }
    return receiver;
}

std::optional<UdpReceiver> UdpReceiver::joinGroups(std::uint16_t port,
                                                   const std::vector<std::string>& groups,
                                                   std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        error = lastError("socket");
        return std::nullopt;
    }
    UdpReceiver receiver(fd);
    int on = 1;
    int off = 0;
    int big = 1 << 22;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        error = lastError("SO_REUSEADDR");
        return std::nullopt;
    }
#ifdef IP_MULTICAST_ALL
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof(off)) != 0) {
        error = lastError("IP_MULTICAST_ALL");
        return std::nullopt;
    }
#endif
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        error = lastError("bind");
        return std::nullopt;
    }
    for (const std::string& group : groups) {
        ip_mreq request{};
        if (::inet_pton(AF_INET, group.c_str(), &request.imr_multiaddr) != 1) {
            error = "not an IPv4 address: " + group;
            return std::nullopt;
        }
        request.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)) != 0) {
            error = lastError(("join " + group).c_str());
            return std::nullopt;
        }
    }
    return receiver;
}

std::optional<std::vector<std::uint8_t>> UdpReceiver::receive(std::chrono::milliseconds timeout) {
    pollfd waiting{static_cast<int>(handle_), POLLIN, 0};
    const int ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60'000));
    if (::poll(&waiting, 1, ms) <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(65536);
    const ssize_t n = ::recv(static_cast<int>(handle_), bytes.data(), bytes.size(), 0);
    if (n < 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

std::vector<std::string> interfacesUp() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {"(getifaddrs failed)"};
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_name == nullptr || (i->ifa_flags & IFF_UP) == 0)
            continue;
        if (std::find(names.begin(), names.end(), i->ifa_name) == names.end()) {
            names.emplace_back(i->ifa_name);
        }
    }
    ::freeifaddrs(list);
    return names;
}

}  // namespace qv::platform
