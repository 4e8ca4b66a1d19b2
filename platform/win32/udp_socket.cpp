// The batched send of Windows; the rest of UdpSocket is in shared/.
#include "platform/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h: the control message macros.
#include <mswsock.h>

#include <array>
#include <cstring>

#include "platform/shared/berkeley_sockets.h"
#include "platform/shared/segment_run.h"

// UDP segmentation offload (Windows 10 2004 and Windows Server 2019 on), named in ws2ipdef.h of
// the Windows SDK; mingw-w64's headers lack it.
#ifndef UDP_SEND_MSG_SIZE
#define UDP_SEND_MSG_SIZE 2
#endif

namespace qv::platform {

namespace {

namespace calls = socket_calls;

// Whether this system cuts a send into datagrams. The option is asked for rather than the send
// tried: a system without it (Wine among them) ignores the control message and sends the whole
// run as one datagram.
bool segmentsOffered(calls::Handle handle) {
    DWORD size = 0;
    int length = sizeof(size);
    return ::getsockopt(calls::native(handle), IPPROTO_UDP, UDP_SEND_MSG_SIZE,
                        reinterpret_cast<char*>(&size), &length) == 0;
}

// Whether the system does not do segmented sends here at all, rather than refusing this one.
bool segmentsUnsupported(int error) {
    return error == WSAEINVAL || error == WSAENOPROTOOPT || error == WSAEOPNOTSUPP;
}

// Sends count datagrams of size bytes, one after another from bytes, in one call that the
// system cuts into them; 0, or the system's error.
int sendSegmented(calls::Handle handle, const std::uint8_t* bytes, std::size_t size,
                  std::size_t count, IpSocket::Address destination) {
    sockaddr_in to = calls::toSockaddr(destination);
    WSABUF buffer{static_cast<ULONG>(size * count),
                  reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes))};
    alignas(WSACMSGHDR) std::array<char, WSA_CMSG_SPACE(sizeof(DWORD))> control{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&to);
    message.namelen = sizeof(to);
    message.lpBuffers = &buffer;
    message.dwBufferCount = 1;
    message.Control = {static_cast<ULONG>(control.size()), control.data()};
    WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_UDP;
    c->cmsg_type = UDP_SEND_MSG_SIZE;
    c->cmsg_len = WSA_CMSG_LEN(sizeof(DWORD));
    const auto segment = static_cast<DWORD>(size);
    std::memcpy(WSA_CMSG_DATA(c), &segment, sizeof(segment));
    DWORD sent = 0;
    if (::WSASendMsg(calls::native(handle), &message, 0, &sent, nullptr, nullptr) != 0)
        return ::WSAGetLastError();
    return 0;
}

}  // namespace

// Windows has no call that sends datagrams to several destinations at once; a run of datagrams
// of one size to one destination goes as one segmented send where the system offers it.
std::vector<UdpBatchFailure> UdpSocket::sendBatch(std::span<const UdpDatagram> datagrams) {
    if (!segmentsAsked_) {
        segmentsAsked_ = true;
        segmentsRefused_ = !segmentsOffered(handle_);
    }
    std::vector<UdpBatchFailure> failures;
    std::size_t next = 0;
    while (next < datagrams.size()) {
        const UdpDatagram& first = datagrams[next];
        IpSocket::Address to{0, first.port};
        if (!calls::parseIpv4(first.address, to.ip)) {
            failures.push_back({next, {UdpSendFailure::Step::badAddress, 0}});
            ++next;
            continue;
        }
        const std::size_t count = segmentsRefused_ ? 1 : segmentRun(datagrams, next, to);
        if (count > 1) {
            const int error =
                sendSegmented(handle_, first.bytes.data(), first.bytes.size(), count, to);
            if (error == 0) {
                next += count;
                continue;
            }
            // Each datagram of the run on its own: each is sent or fails for itself.
            if (segmentsUnsupported(error))
                segmentsRefused_ = true;
        }
        for (std::size_t i = next; i < next + count; ++i) {
            const auto sent = sendToAddress(datagrams[i].bytes, to);
            if (!sent)
                failures.push_back({i, sent.error().code});
        }
        next += count;
    }
    return failures;
}

}  // namespace qv::platform
