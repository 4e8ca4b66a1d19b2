#include "testing/controller/loopback_peer.h"

#include <algorithm>
#include <stdexcept>

namespace hsdsp::testing {

using qv::platform::IpSocket;

namespace {

std::shared_ptr<IpSocket> OpenBound(IpSocket::Kind kind, std::int32_t& port) {
    auto opened = IpSocket::open(kind);
    // Port 0 lets the system choose, so the number is known only once localAddress is asked after
    // the bind.
    if (!opened || !opened.value()->bind({kLoopback, 0}))
        throw std::runtime_error("cannot bind a loopback socket");
    const auto local = opened.value()->localAddress();
    if (!local)
        throw std::runtime_error("cannot bind a loopback socket");
    port = local->port;
    return std::move(opened).value();
}

}  // namespace

LoopbackListener::LoopbackListener() {
    socket_ = OpenBound(IpSocket::Kind::tcp, port_);
    if (!socket_->listen(8))
        throw std::runtime_error("cannot listen on loopback");
}

std::shared_ptr<IpSocket> LoopbackListener::Accept(std::chrono::milliseconds limit) {
    if (socket_->wait(IpSocket::WaitFor::read, limit.count()) != IpSocket::Ready::ready)
        return nullptr;
    auto accepted = socket_->accept();
    return accepted ? std::move(accepted).value() : nullptr;
}

std::int32_t FreePort(IpSocket::Kind kind) {
    std::int32_t port = 0;
    // The returned pointer is dropped at the end of this statement, so the caller gets the number
    // without a reservation on it.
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
        // Each round waits only for the rest of one deadline: with a limit of 100 ms and 30 ms
        // gone, the next wait gets 70 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            socket.wait(IpSocket::WaitFor::read, left.count()) != IpSocket::Ready::ready)
            break;
        std::uint8_t chunk[4096];
        // Bounded by what is still wanted, so bytes beyond want stay in the socket.
        const auto size = static_cast<std::int32_t>(std::min(want - got.size(), sizeof(chunk)));
        const auto io = socket.receive(chunk, size, false);
        if (!io || *io == 0)
            break;
        got.insert(got.end(), chunk, chunk + *io);
    }
    return got;
}

}  // namespace hsdsp::testing
