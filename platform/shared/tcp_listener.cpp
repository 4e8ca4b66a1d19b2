/*
 * Opens an IPv4 TCP socket, binds it and listens, then wraps the connections it accepts in
 * TcpStreams. listen() gives up at the first step that fails, while accept() answers nothing for a
 * timeout and for a failure alike.
 */
#include "platform/tcp_listener.h"

namespace qv::platform {

IpSocket::Outcome<TcpListener> TcpListener::listen(std::uint32_t address, std::uint16_t port) {
    auto opened = IpSocket::open(IpSocket::Kind::tcp);
    if (!opened)
        return opened.error();
    std::shared_ptr<IpSocket> socket = std::move(opened).value();
    socket->keepListeningPort();
    if (auto bound = socket->bind({address, port}); !bound)
        return bound.error();
    if (auto listening = socket->listen(IpSocket::kLongestBacklog); !listening)
        return listening.error();
    // Asked after bind, so that a requested port 0 is stored as the port the system picked.
    const auto local = socket->localAddress();
    return TcpListener(std::move(socket), local ? local->port : 0);
}

std::optional<TcpStream> TcpListener::accept(std::chrono::milliseconds timeout) {
    if (socket_->wait(IpSocket::WaitFor::read, timeout.count()) != IpSocket::Ready::ready)
        return std::nullopt;
    auto accepted = socket_->accept();
    if (!accepted)
        return std::nullopt;
    TcpStream stream(std::move(accepted).value());
    stream.socket_->setNoDelay(true);
    return stream;
}

}  // namespace qv::platform
