// What a target sender takes from outside: where datagrams go, its random seed and its clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/udp_socket.h"

namespace qv {

// One datagram and where it goes.
using OutgoingDatagram = platform::UdpDatagram;

class DatagramSink {
  public:
    virtual ~DatagramSink() = default;
    // Hands one datagram on; failures are reported and dropped by the sink itself.
    virtual void sendTo(std::span<const std::uint8_t> datagram, const std::string& address,
                        std::uint16_t port) = 0;
    // Hands the datagrams on in order, as that many sendTo calls would; a sink that can send
    // them together does.
    virtual void sendAll(std::span<const OutgoingDatagram> datagrams) {
        for (const OutgoingDatagram& d : datagrams)
            sendTo(d.bytes, d.address, d.port);
    }
};

// Empty members take the real thing: each sender's own UDP socket, the platform's random
// source (the clock when it fails) and milliseconds since the system started.
struct SenderEnvironment {
    std::shared_ptr<DatagramSink> sink;
    std::function<std::uint32_t()> randomSeed;
    std::function<std::uint32_t()> tickCount;
};

}  // namespace qv
