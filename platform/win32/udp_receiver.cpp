/*
 * Supplies the Winsock calls behind a UDP receiver: opening a socket, setting its options, binding
 * it, joining multicast groups and waiting for one datagram. Options that decide who may share the
 * port have to be set before bindTo. keepToJoinedGroups asks the system to report destinations,
 * and receive() relies on that report to drop multicast for groups outside groups_. Group and
 * destination addresses stay in network byte order from parseIpv4 to that comparison, while bindTo
 * takes host order.
 */
#include "platform/udp_receiver.h"

#include <mswsock.h>
#include <winsock2.h>
#include <ws2tcpip.h>
// iphlpapi.h needs the Winsock declarations first.
#include <iphlpapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/shared/receiver_calls.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/winsock_startup.h"

namespace qv::platform {

namespace {

// Call it straight after the failing call, since another Winsock call can replace the thread's
// error code.
std::string lastError(const std::string& what) {
    return what + ": " + win32::systemMessage(static_cast<unsigned long>(WSAGetLastError()));
}

bool isMulticast(std::uint32_t networkOrder) {
    return (ntohl(networkOrder) >> 28) == 0xE;
}

// WSARecvMsg is an extension function, so its address is requested from the provider through a
// socket.
LPFN_WSARECVMSG findRecvMsg(SOCKET s) {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD bytes = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof(id), &function,
                 sizeof(function), &bytes, nullptr, nullptr) != 0)
        return nullptr;
    return function;
}

// Receives one datagram into bytes; destination is its destination address when the system
// reports it (IP_PKTINFO), else 0. Returns the length, or -1.
int receiveWithDestination(SOCKET s, std::vector<std::uint8_t>& bytes, std::uint32_t& destination) {
    destination = 0;
    // Looked up on the first receive and kept for the process. A failed lookup is kept too: later
    // receives then use plain recv and report destination 0.
    static const LPFN_WSARECVMSG recvMsg = findRecvMsg(s);
    if (recvMsg == nullptr)
        return ::recv(s, reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    WSABUF data{static_cast<ULONG>(bytes.size()), reinterpret_cast<char*>(bytes.data())};
    // Room for one IN_PKTINFO message, aligned because the WSA_CMSG macros read headers in place.
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    sockaddr_in from{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&from);
    message.namelen = sizeof(from);
    message.lpBuffers = &data;
    message.dwBufferCount = 1;
    message.Control = WSABUF{sizeof(control), control};
    DWORD received = 0;
    if (recvMsg(s, &message, &received, nullptr, nullptr) != 0)
        return -1;
    for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&message); c != nullptr;
         c = WSA_CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO info;
            std::memcpy(&info, WSA_CMSG_DATA(c), sizeof(info));
            destination = info.ipi_addr.s_addr;
        }
    }
    return static_cast<int>(received);
}

}  // namespace

namespace receiver_calls {

// Callers compare handles with kNoSocket, so the cast of INVALID_SOCKET has to give the same
// value.
static_assert(static_cast<std::intptr_t>(INVALID_SOCKET) == kNoSocket);

std::intptr_t openDatagramSocket(std::string& error) {
    // A failed startup is not reported here; socket() then fails and supplies the error text.
    win32::startWinsockOnce();
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        error = lastError("socket");
        return kNoSocket;
    }
    return static_cast<std::intptr_t>(s);
}

void closeSocket(std::intptr_t handle) {
    ::closesocket(static_cast<SOCKET>(handle));
}

// Asks for 1 << 22 = 4194304 bytes. The result is ignored because a smaller buffer still receives,
// with less room for bursts.
void enlargeReceiveBuffer(std::intptr_t handle) {
    int big = 1 << 22;
    ::setsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_RCVBUF,
                 reinterpret_cast<const char*>(&big), sizeof(big));
}

// Has to come before bindTo. It then keeps other sockets off the port, even those that set
// SO_REUSEADDR.
void claimPortExclusively(std::intptr_t handle) {
    BOOL exclusive = TRUE;
    ::setsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
}

bool allowSharedPort(std::intptr_t handle, std::string& error) {
    BOOL on = TRUE;
    if (::setsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_REUSEADDR,
                     reinterpret_cast<const char*>(&on), sizeof(on)) != 0) {
        error = lastError("SO_REUSEADDR");
        return false;
    }
    return true;
}

// Winsock has no IP_MULTICAST_ALL; receive() filters by the destination instead. Without
// IP_PKTINFO it cannot, and lets every datagram through.
bool keepToJoinedGroups(std::intptr_t handle, std::string&) {
    DWORD pktinfo = 1;
    ::setsockopt(static_cast<SOCKET>(handle), IPPROTO_IP, IP_PKTINFO,
                 reinterpret_cast<const char*>(&pktinfo), sizeof(pktinfo));
    return true;
}

// Takes address and port in host order: 0x7F000001 binds to 127.0.0.1. The what text opens the
// error message.
bool bindTo(std::intptr_t handle, std::uint32_t address, std::uint16_t port, const char* what,
            std::string& error) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    if (::bind(static_cast<SOCKET>(handle), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) !=
        0) {
        error = lastError(what);
        return false;
    }
    return true;
}

std::optional<std::uint32_t> parseIpv4(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

// The group is already in network order, but INADDR_LOOPBACK is a host-order constant and needs
// htonl. The membership covers the loopback interface alone.
bool joinOnLoopback(std::intptr_t handle, std::uint32_t group, const std::string& what,
                    std::string& error) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (::setsockopt(static_cast<SOCKET>(handle), IPPROTO_IP, IP_ADD_MEMBERSHIP,
                     reinterpret_cast<const char*>(&request), sizeof(request)) != 0) {
        error = lastError(what);
        return false;
    }
    return true;
}

}  // namespace receiver_calls

// An empty optional stands for a timeout as well as a failed select or receive. A datagram without
// payload is different: it gives an empty vector.
std::optional<std::vector<std::uint8_t>> UdpReceiver::receive(std::chrono::milliseconds timeout) {
    const SOCKET s = static_cast<SOCKET>(handle_);
    // One deadline covers the whole loop, so datagrams that are filtered out do not restart the
    // wait. A timeout of -5 ms becomes 0, a plain poll, and 90000 ms becomes 60000.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::clamp(timeout, std::chrono::milliseconds(0), std::chrono::milliseconds(60'000));
    // Larger than the biggest IPv4 UDP payload, 65507 bytes, so no datagram is cut.
    std::vector<std::uint8_t> bytes(65536);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        // The deadline can pass while a datagram is being filtered; a negative rest becomes 0, and
        // select polls once more.
        const long long us = std::max<long long>(left.count(), 0);
        // select overwrites the set, so it is rebuilt on each pass.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait{static_cast<long>(us / 1'000'000), static_cast<long>(us % 1'000'000)};
        if (::select(0, &readable, nullptr, nullptr, &wait) <= 0)
            return std::nullopt;
        std::uint32_t destination = 0;
        const int n = receiveWithDestination(s, bytes, destination);
        if (n < 0)
            return std::nullopt;
        // Without groups everything passes. With groups, unicast and unknown destinations still
        // pass, and only multicast to a group not in the list is skipped.
        const bool otherGroup =
            !groups_.empty() && isMulticast(destination) &&
            std::find(groups_.begin(), groups_.end(), destination) == groups_.end();
        if (otherGroup)
            continue;
        bytes.resize(static_cast<std::size_t>(n));
        return bytes;
    }
}

// Adapters that are up, by friendly name. The loopback adapter is called "lo", as on Linux,
// so that "only lo is up" means the same on both systems.
std::vector<std::string> interfacesUp() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the size it needs into size. Adapters can appear between two
    // calls, so the larger buffer may again be too small; four attempts bound the loop.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR)
        return {"(GetAdaptersAddresses failed)"};
    std::vector<std::string> names;
    // The entries are linked by pointers into buffer, which must stay alive and unresized during
    // the walk.
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
         a = a->Next) {
        if (a->OperStatus != IfOperStatusUp)
            continue;
        std::string name = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK
                               ? std::string("lo")
                               : win32::narrow(a->FriendlyName ? a->FriendlyName : L"");
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace qv::platform
