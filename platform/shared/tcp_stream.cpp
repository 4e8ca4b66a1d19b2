#include "platform/tcp_stream.h"

#include "platform/shared/socket_calls.h"

namespace qv::platform {

namespace calls = socket_calls;

std::optional<TcpStream> TcpStream::connect(std::uint32_t address, std::uint16_t port,
                                            std::string& error) {
    const std::intptr_t handle = calls::openSocket(true, error);
    if (handle == receiver_calls::kNoSocket)
        return std::nullopt;
    TcpStream stream(handle);
    calls::sendWithoutDelay(handle);
    if (!calls::connectTo(handle, address, port, error))
        return std::nullopt;
    return stream;
}

TcpStream::Received TcpStream::receive(std::span<std::uint8_t> into,
                                       std::chrono::milliseconds timeout) {
    switch (calls::waitReadable(socket_.get(), timeout)) {
        case calls::Readiness::timeout:
            return {Received::Status::timeout, 0};
        case calls::Readiness::failed:
            return {Received::Status::failed, 0};
        case calls::Readiness::ready:
            break;
    }
    const long long n = calls::receiveSome(socket_.get(), into);
    if (n < 0)
        return {Received::Status::failed, 0};
    if (n == 0)
        return {Received::Status::closed, 0};
    return {Received::Status::data, static_cast<std::size_t>(n)};
}

bool TcpStream::sendAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const long long n = calls::sendSome(socket_.get(), bytes);
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

std::uint32_t TcpStream::peerAddress() const {
    return calls::peerAddress(socket_.get());
}

}  // namespace qv::platform
