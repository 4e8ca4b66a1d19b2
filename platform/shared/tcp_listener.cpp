#include "platform/tcp_listener.h"

#include "platform/shared/socket_calls.h"

namespace qv::platform {

namespace calls = socket_calls;

std::optional<TcpListener> TcpListener::listen(std::uint32_t address, std::uint16_t port,
                                               std::string& error) {
    const std::intptr_t handle = calls::openSocket(true, error);
    if (handle == receiver_calls::kNoSocket)
        return std::nullopt;
    TcpListener listener(handle, 0);
    calls::keepListeningPort(handle);
    if (!calls::bindTo(handle, address, port, error) || !calls::startListening(handle, error))
        return std::nullopt;
    listener.port_ = calls::localPort(handle);
    return listener;
}

std::optional<TcpStream> TcpListener::accept(std::chrono::milliseconds timeout) {
    if (calls::waitReadable(socket_.get(), timeout) != calls::Readiness::ready)
        return std::nullopt;
    const std::intptr_t accepted = calls::acceptOne(socket_.get());
    if (accepted == receiver_calls::kNoSocket)
        return std::nullopt;
    TcpStream stream(accepted);
    calls::sendWithoutDelay(accepted);
    return stream;
}

}  // namespace qv::platform
