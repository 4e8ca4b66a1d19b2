#include "testing/controller/loopback_peer.h"

#include <algorithm>
#include <stdexcept>

namespace hsdsp::testing {

using qv::platform::IpSocket;

namespace {

std::shared_ptr<IpSocket> OpenBound(IpSocket::Kind kind, std::int32_t& port) {
    IpSocket::Error error = IpSocket::Error::none;
    auto socket = IpSocket::open(kind, error);
    IpSocket::Address local;
    if (!socket || socket->bind({kLoopback, 0}) != IpSocket::Error::none ||
        socket->localAddress(local) != IpSocket::Error::none)
        throw std::runtime_error("cannot bind a loopback socket");
    port = local.port;
    return socket;
}

}  // namespace

LoopbackListener::LoopbackListener() {
    socket_ = OpenBound(IpSocket::Kind::tcp, port_);
    if (socket_->listen(8) != IpSocket::Error::none)
        throw std::runtime_error("cannot listen on loopback");
}

std::shared_ptr<IpSocket> LoopbackListener::Accept(std::chrono::milliseconds limit) {
    if (socket_->wait(IpSocket::WaitFor::read, limit.count()) != IpSocket::Ready::ready)
        return nullptr;
    IpSocket::Error error = IpSocket::Error::none;
    return socket_->accept(error);
}

std::int32_t FreePort(IpSocket::Kind kind) {
    std::int32_t port = 0;
    OpenBound(kind, port);
    return port;
}

std::shared_ptr<IpSocket> BoundUdp(std::int32_t& port) {
    return OpenBound(IpSocket::Kind::udp, port);
}

std::vector<std::uint8_t> ReadFor(IpSocket& socket, std::size_t want,
                                  std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (got.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            socket.wait(IpSocket::WaitFor::read, left.count()) != IpSocket::Ready::ready)
            break;
        std::uint8_t chunk[4096];
        const auto size = static_cast<std::int32_t>(std::min(want - got.size(), sizeof(chunk)));
        const IpSocket::Io io = socket.receive(chunk, size, false);
        if (io.error != IpSocket::Error::none || io.count == 0)
            break;
        got.insert(got.end(), chunk, chunk + io.count);
    }
    return got;
}

}  // namespace hsdsp::testing
