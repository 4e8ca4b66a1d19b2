// The batched send of Linux; the rest of UdpSocket is in shared/.
#include "platform/udp_socket.h"

#include <netinet/udp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/shared/berkeley_sockets.h"

namespace qv::platform {

namespace {

namespace calls = socket_calls;

#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif

// Messages per sendmmsg, and datagrams per segmented send: the system takes at most 64
// segments, and all of them in one IP packet of at most 65535 bytes before it cuts them.
constexpr std::size_t kBatch = 64;
constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxSegmentedBytes = 65535 - 20 - 8;

bool sameDestination(const IpSocket::Address& a, const IpSocket::Address& b) {
    return a.ip == b.ip && a.port == b.port;
}

// The datagram's destination; false when its address is not a dotted-decimal one.
bool destination(const UdpDatagram& d, IpSocket::Address& to) {
    to.port = d.port;
    return calls::parseIpv4(d.address, to.ip);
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
    IpSocket::Address destination;
    sockaddr_in to;
    iovec bytes;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(std::uint16_t))> control;
};

}  // namespace

std::vector<UdpBatchFailure> UdpSocket::sendBatch(std::span<const UdpDatagram> datagrams) {
    std::vector<UdpBatchFailure> failures;
    const auto failed = [&](std::size_t index, UdpSendFailure::Step step, int code) {
        failures.push_back({index, {step, code}});
    };
    const auto sendOne = [&](std::size_t index, IpSocket::Address to) {
        const auto sent = sendToAddress(datagrams[index].bytes, to);
        if (!sent)
            failures.push_back({index, sent.error().code});
    };

    std::array<Message, kBatch> messages;
    std::array<mmsghdr, kBatch> headers;
    std::size_t next = 0;
    while (next < datagrams.size()) {
        // Gather up to kBatch messages; a bad address ends the gathering, so that the failures
        // stay in order.
        std::size_t m = 0;
        bool badAddress = false;
        for (; m < kBatch && next < datagrams.size(); ++m) {
            Message& message = messages[m];
            badAddress = !destination(datagrams[next], message.destination);
            if (badAddress)
                break;
            message.to = calls::toSockaddr(message.destination);
            const UdpDatagram& first = datagrams[next];
            const std::size_t size = first.bytes.size();
            std::size_t count = 1;
            if (!segmentsRefused_ && size > 0) {
                const std::size_t most = std::min(kMaxSegments, kMaxSegmentedBytes / size);
                IpSocket::Address to;
                while (count < most && next + count < datagrams.size()) {
                    const UdpDatagram& d = datagrams[next + count];
                    if (d.bytes.size() != size ||
                        d.bytes.data() != first.bytes.data() + count * size ||
                        !destination(d, to) || !sameDestination(to, message.destination))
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
            const int n = ::sendmmsg(calls::native(handle_), &headers[sent],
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
                    sendOne(message.first + i, message.destination);
            }
            ++sent;
        }

        if (badAddress) {
            failed(next, UdpSendFailure::Step::badAddress, 0);
            ++next;
        }
    }
    return failures;
}

}  // namespace qv::platform
