#include "platform/udp_receiver.h"

#include <utility>

#include "platform/shared/receiver_calls.h"

namespace qv::platform {

namespace calls = receiver_calls;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1
constexpr std::uint32_t kAnyAddress = 0;

}  // namespace

UdpReceiver::UdpReceiver(UdpReceiver&& other) noexcept
    : handle_(std::exchange(other.handle_, calls::kNoSocket)), groups_(std::move(other.groups_)) {}

UdpReceiver& UdpReceiver::operator=(UdpReceiver&& other) noexcept {
    if (this != &other) {
        if (handle_ != calls::kNoSocket)
            calls::closeSocket(handle_);
        handle_ = std::exchange(other.handle_, calls::kNoSocket);
        groups_ = std::move(other.groups_);
    }
    return *this;
}

UdpReceiver::~UdpReceiver() {
    if (handle_ != calls::kNoSocket)
        calls::closeSocket(handle_);
}

std::optional<UdpReceiver> UdpReceiver::bindLoopback(std::uint16_t port, std::string& error) {
    const std::intptr_t handle = calls::openDatagramSocket(error);
    if (handle == calls::kNoSocket)
        return std::nullopt;
    UdpReceiver receiver(handle);
    calls::enlargeReceiveBuffer(handle);
    calls::claimPortExclusively(handle);
    if (!calls::bindTo(handle, kLoopback, port, "bind 127.0.0.1", error))
        return std::nullopt;
    return receiver;
}

std::optional<UdpReceiver> UdpReceiver::joinGroups(std::uint16_t port,
                                                   const std::vector<std::string>& groups,
                                                   std::string& error) {
    const std::intptr_t handle = calls::openDatagramSocket(error);
    if (handle == calls::kNoSocket)
        return std::nullopt;
    UdpReceiver receiver(handle);
    calls::enlargeReceiveBuffer(handle);
    if (!calls::allowSharedPort(handle, error) || !calls::keepToJoinedGroups(handle, error) ||
        !calls::bindTo(handle, kAnyAddress, port, "bind", error))
        return std::nullopt;
    for (const std::string& group : groups) {
        const std::optional<std::uint32_t> address = calls::parseIpv4(group);
        if (!address) {
            error = "not an IPv4 address: " + group;
            return std::nullopt;
        }
        if (!calls::joinOnLoopback(handle, *address, "join " + group, error))
            return std::nullopt;
        receiver.groups_.push_back(*address);
    }
    return receiver;
}

}  // namespace qv::platform
