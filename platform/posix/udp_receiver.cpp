/*
 * Supplies the socket steps for setting up a UDP receiver, the receive itself and a list of
 * interfaces for diagnosis. Steps that can fail return false or kNoSocket and put a text into
 * error, built from errno straight after the failed call; error is left alone on success. Group
 * membership and port sharing are set on a socket that openDatagramSocket made, and sharing must
 * be allowed before bindTo to have an effect on it.
 */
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

#include "platform/shared/receiver_calls.h"

namespace qv::platform {

namespace {

std::string lastError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

namespace receiver_calls {

std::intptr_t openDatagramSocket(std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        error = lastError("socket");
        return kNoSocket;
    }
    return fd;
}

void closeSocket(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

void enlargeReceiveBuffer(std::intptr_t handle) {
    // 1 << 22 is 4194304 bytes (4 MiB), room for bursts between two receives. The system may grant
    // less, and a refusal is ignored because the socket works with its default too.
    int big = 1 << 22;
    ::setsockopt(static_cast<int>(handle), SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
}

void claimPortExclusively(std::intptr_t) {}

// Other sockets on the same port must set this option too for their binds to succeed together.
bool allowSharedPort(std::intptr_t handle, std::string& error) {
    int on = 1;
    if (::setsockopt(static_cast<int>(handle), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        error = lastError("SO_REUSEADDR");
        return false;
    }
    return true;
}

bool keepToJoinedGroups([[maybe_unused]] std::intptr_t handle,
                        [[maybe_unused]] std::string& error) {
#ifdef IP_MULTICAST_ALL
    int off = 0;
    if (::setsockopt(static_cast<int>(handle), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof(off)) !=
        0) {
        error = lastError("IP_MULTICAST_ALL");
        return false;
    }
#endif
    // Also reached where the option does not exist; the socket then keeps the system's behaviour.
    return true;
}

bool bindTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, const char* what,
            std::string& error) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    // address comes in host byte order, unlike the result of parseIpv4.
    at.sin_addr.s_addr = htonl(address);
    if (::bind(static_cast<int>(handle), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        error = lastError(what);
        return false;
    }
    return true;
}

// Takes dotted decimal with four parts only; host names and short forms such as "127.1" give
// nullopt. The result stays in network byte order, as joinOnLoopback expects its group.
std::optional<std::uint32_t> parseIpv4(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

bool joinOnLoopback(std::intptr_t handle, std::uint32_t group, const std::string& what,
                    std::string& error) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group;
    // Joins on the loopback interface only, so the group's datagrams from other interfaces are not
    // requested by this membership.
    request.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (::setsockopt(static_cast<int>(handle), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request,
                     sizeof(request)) != 0) {
        error = lastError(what);
        return false;
    }
    return true;
}

}  // namespace receiver_calls

std::optional<std::vector<std::uint8_t>> UdpReceiver::receive(std::chrono::milliseconds timeout) {
    pollfd waiting{static_cast<int>(handle_), POLLIN, 0};
    // Negative timeouts become 0, a mere look, and 90000 ms becomes 60000. Without the lower bound
    // a negative value would make poll wait for ever.
    const int ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60'000));
    // A timeout, a signal and a failed poll all give nullopt, so the caller cannot tell them
    // apart.
    if (::poll(&waiting, 1, ms) <= 0)
        return std::nullopt;
    // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut.
    std::vector<std::uint8_t> bytes(65536);
    const ssize_t n = ::recv(static_cast<int>(handle_), bytes.data(), bytes.size(), 0);
    if (n < 0)
        return std::nullopt;
    // An empty datagram gives an empty vector, which differs from nullopt.
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

std::vector<std::string> interfacesUp() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    // The failure is reported as the only entry, so it shows up wherever the names are printed.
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
