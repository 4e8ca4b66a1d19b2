// The batched send of Linux; the rest of UdpSocket is in shared/.
#include "platform/udp_socket.h"

#include <netinet/udp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/shared/berkeley_sockets.h"
#include "platform/shared/segment_run.h"

namespace qv::platform {

namespace {

namespace calls = socket_calls;

#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif

// Messages per sendmmsg.
constexpr std::size_t kBatch = 64;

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

using Messages = std::array<Message, kBatch>;
using Headers = std::array<mmsghdr, kBatch>;

// The header of one message for sendmmsg; a run of several datagrams carries its segment size.
void describe(Message& message, mmsghdr& h) {
    h = mmsghdr{};
    h.msg_hdr.msg_name = &message.to;
    h.msg_hdr.msg_namelen = sizeof(message.to);
    h.msg_hdr.msg_iov = &message.bytes;
    h.msg_hdr.msg_iovlen = 1;
    if (message.count > 1) {
        h.msg_hdr.msg_control = message.control.data();
        h.msg_hdr.msg_controllen = message.control.size();
        cmsghdr* c = CMSG_FIRSTHDR(&h.msg_hdr);
        c->cmsg_level = SOL_UDP;
        c->cmsg_type = UDP_SEGMENT;
        c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
        const auto segment = static_cast<std::uint16_t>(message.bytes.iov_len / message.count);
        std::memcpy(CMSG_DATA(c), &segment, sizeof(segment));
    }
}

struct Gathered {
    std::size_t messages;
    bool badAddress;
};

// Up to kBatch messages from next on, moving next past them. A bad address ends the gathering
// with next at it, so that the failures stay in order.
Gathered gather(std::span<const UdpDatagram> datagrams, std::size_t& next, bool segmentsRefused,
                Messages& messages, Headers& headers) {
    std::size_t m = 0;
    for (; m < kBatch && next < datagrams.size(); ++m) {
        Message& message = messages[m];
        if (!destination(datagrams[next], message.destination))
            return {m, true};
        message.to = calls::toSockaddr(message.destination);
        const UdpDatagram& first = datagrams[next];
        const std::size_t count =
            segmentsRefused ? 1 : segmentRun(datagrams, next, message.destination);
        message.first = next;
        message.count = count;
        message.bytes = {const_cast<std::uint8_t*>(first.bytes.data()), first.bytes.size() * count};
        describe(message, headers[m]);
        next += count;
    }
    return {m, false};
}

// Sends the gathered messages in as few calls as the system takes. The message a call stops at
// has failed; a run of datagrams is then sent again one by one, each sent or failing for
// itself, and a system that refuses segmented sends is not asked again.
template <class SendOne>
void sendGathered(int fd, std::span<const Message> messages, Headers& headers,
                  bool& segmentsRefused, const SendOne& sendOne,
                  std::vector<UdpBatchFailure>& failures) {
    std::size_t sent = 0;
    while (sent < messages.size()) {
        const int n =
            ::sendmmsg(fd, &headers[sent], static_cast<unsigned>(messages.size() - sent), 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        const int error = errno;
        const Message& message = messages[sent];
        if (message.count == 1) {
            failures.push_back({message.first, {UdpSendFailure::Step::sendFailed, error}});
        } else {
            if (segmentsUnsupported(error))
                segmentsRefused = true;
            for (std::size_t i = 0; i < message.count; ++i)
                sendOne(message.first + i, message.destination);
        }
        ++sent;
    }
}

}  // namespace

std::vector<UdpBatchFailure> UdpSocket::sendBatch(std::span<const UdpDatagram> datagrams) {
    std::vector<UdpBatchFailure> failures;
    const auto sendOne = [&](std::size_t index, IpSocket::Address to) {
        const auto sent = sendToAddress(datagrams[index].bytes, to);
        if (!sent)
            failures.push_back({index, sent.error().code});
    };
    Messages messages;
    Headers headers;
    std::size_t next = 0;
    while (next < datagrams.size()) {
        const Gathered gathered = gather(datagrams, next, segmentsRefused_, messages, headers);
        sendGathered(calls::native(handle_), std::span(messages).first(gathered.messages), headers,
                     segmentsRefused_, sendOne, failures);
        if (gathered.badAddress) {
            failures.push_back({next, {UdpSendFailure::Step::badAddress, 0}});
            ++next;
        }
    }
    return failures;
}

}  // namespace qv::platform
