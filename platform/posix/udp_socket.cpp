#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace qv::platform {

namespace {

Error<UdpSendFailure> failedSend(int code) {
    return {{UdpSendFailure::Step::sendFailed, code}, "sendto failed"};
}

#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif

// Messages per sendmmsg, and datagrams per segmented send: the system takes at most 64
// segments, and all of them in one IP packet of at most 65535 bytes before it cuts them.
constexpr std::size_t kBatch = 64;
constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxSegmentedBytes = 65535 - 20 - 8;

bool sameDestination(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Whether the system does not do segmented sends here at all, rather than refusing this one.
bool segmentsUnsupported(int error) {
    return error == EINVAL || error == ENOPROTOOPT || error == EOPNOTSUPP || error == EIO;
}

// One message of a sendmmsg: a single datagram, or a run of count datagrams of one size that
// lie one after another in memory, sent segmented.
struct Message {
    std::size_t first;
    std::size_t count;
    sockaddr_in to;
    iovec bytes;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(std::uint16_t))> control;
};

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

std::vector<UdpBatchFailure> UdpSocket::sendBatch(std::span<const UdpDatagram> datagrams) {
    std::vector<UdpBatchFailure> failures;
    const auto failed = [&](std::size_t index, UdpSendFailure::Step step, int code) {
        failures.push_back({index, {step, code}});
    };
    const auto address = [](const UdpDatagram& d, sockaddr_in& to) {
        to = sockaddr_in{};
        to.sin_family = AF_INET;
        to.sin_port = htons(d.port);
        return ::inet_pton(AF_INET, d.address, &to.sin_addr);
    };
    const auto sendOne = [&](std::size_t index, const sockaddr_in& to) {
        const UdpDatagram& d = datagrams[index];
        if (::sendto(static_cast<int>(handle_), d.bytes.data(), d.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof(to)) < 0)
            failed(index, UdpSendFailure::Step::sendFailed, errno);
    };

    std::array<Message, kBatch> messages;
    std::array<mmsghdr, kBatch> headers;
    std::size_t next = 0;
    while (next < datagrams.size()) {
        // Gather up to kBatch messages; a bad address ends the gathering, so that the failures
        // stay in order.
        std::size_t m = 0;
        int badAddress = 1;
        for (; m < kBatch && next < datagrams.size(); ++m) {
            Message& message = messages[m];
            badAddress = address(datagrams[next], message.to);
            if (badAddress != 1)
                break;
            const UdpDatagram& first = datagrams[next];
            const std::size_t size = first.bytes.size();
            std::size_t count = 1;
            if (!segmentsRefused_ && size > 0) {
                const std::size_t most = std::min(kMaxSegments, kMaxSegmentedBytes / size);
                sockaddr_in to;
                while (count < most && next + count < datagrams.size()) {
                    const UdpDatagram& d = datagrams[next + count];
                    if (d.bytes.size() != size ||
                        d.bytes.data() != first.bytes.data() + count * size ||
                        address(d, to) != 1 || !sameDestination(to, message.to))
                        break;
                    ++count;
                }
            }
            message.first = next;
            message.count = count;
            message.bytes = {const_cast<std::uint8_t*>(first.bytes.data()), size * count};
            mmsghdr& h = headers[m];
            h = mmsghdr{};
            h.msg_hdr.msg_name = &message.to;
            h.msg_hdr.msg_namelen = sizeof(message.to);
            h.msg_hdr.msg_iov = &message.bytes;
            h.msg_hdr.msg_iovlen = 1;
            if (count > 1) {
                h.msg_hdr.msg_control = message.control.data();
                h.msg_hdr.msg_controllen = message.control.size();
                cmsghdr* c = CMSG_FIRSTHDR(&h.msg_hdr);
                c->cmsg_level = SOL_UDP;
                c->cmsg_type = UDP_SEGMENT;
                c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
                const auto segment = static_cast<std::uint16_t>(size);
                std::memcpy(CMSG_DATA(c), &segment, sizeof(segment));
            }
            next += count;
        }

        // Send them; the one a call stops at has failed, and is sent again on its own.
        std::size_t sent = 0;
        while (sent < m) {
            const int n = ::sendmmsg(static_cast<int>(handle_), &headers[sent],
                                     static_cast<unsigned>(m - sent), 0);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            const int error = errno;
            const Message& message = messages[sent];
            if (message.count == 1) {
                failed(message.first, UdpSendFailure::Step::sendFailed, error);
            } else {
                // Each datagram of the run on its own: each is sent or fails for itself.
                if (segmentsUnsupported(error))
                    segmentsRefused_ = true;
                for (std::size_t i = 0; i < message.count; ++i)
                    sendOne(message.first + i, message.to);
            }
            ++sent;
        }

        if (badAddress != 1) {
            failed(next, UdpSendFailure::Step::badAddress, badAddress);
            ++next;
        }
    }
    return failures;
}

void UdpSocket::close() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace qv::platform
