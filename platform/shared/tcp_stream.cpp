/*
 * Connects, receives and sends on a blocking TCP socket. The timed receive() waits until the
 * socket is readable and then goes on to the untimed one, which makes a single receive call and
 * turns its outcome into a status. sendAll() repeats partial sends until the span is empty.
 */
#include "platform/tcp_stream.h"

#include <algorithm>
#include <limits>

namespace qv::platform {

IpSocket::Outcome<TcpStream> TcpStream::connect(std::uint32_t address, std::uint16_t port) {
    auto opened = IpSocket::open(IpSocket::Kind::tcp);
    if (!opened)
        return opened.error();
    TcpStream stream(std::move(opened).value());
    stream.socket_->setNoDelay(true);
    if (auto connected = stream.socket_->connect({address, port}); !connected)
        return connected.error();
    return stream;
}

TcpStream::Received TcpStream::receive(std::span<std::uint8_t> into,
                                       std::chrono::milliseconds timeout) {
    switch (socket_->wait(IpSocket::WaitFor::read, timeout.count())) {
        case IpSocket::Ready::timedOut:
            return {Received::Status::timeout, 0};
        case IpSocket::Ready::failed:
        case IpSocket::Ready::exception:
            return {Received::Status::failed, 0};
        case IpSocket::Ready::ready:
            break;
    }
    return receive(into);
}

TcpStream::Received TcpStream::receive(std::span<std::uint8_t> into) {
    // The socket takes a 32-bit length, so one call fills at most 2147483647 bytes of a larger
    // span.
    const std::size_t length =
        std::min<std::size_t>(into.size(), std::numeric_limits<std::int32_t>::max());
    const auto got = socket_->receive(into.data(), static_cast<std::int32_t>(length), false);
    if (!got)
        return {Received::Status::failed, 0};
    // A TCP receive into a non-empty buffer answers 0 when the peer has ended its sending side,
    // which is no failure.
    if (*got == 0)
        return {Received::Status::closed, 0};
    return {Received::Status::data, static_cast<std::size_t>(*got)};
}

IpSocket::Outcome<void> TcpStream::sendAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t length =
            std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max());
        const auto sent = socket_->send(bytes.data(), static_cast<std::int32_t>(length));
        if (!sent) {
            // An interrupted call: send again.
            if (sent.error().code == IpSocket::Failure::wouldBlock)
                continue;
            return sent.error();
        }
        // One send may take only a part: if 400 of 1000 bytes go out, the next round starts at
        // byte 400 with 600 left.
        bytes = bytes.subspan(static_cast<std::size_t>(*sent));
    }
    return {};
}

std::uint32_t TcpStream::peerAddress() const {
    const auto peer = socket_->peerAddress();
    return peer ? peer->ip : 0;
}

}  // namespace qv::platform
