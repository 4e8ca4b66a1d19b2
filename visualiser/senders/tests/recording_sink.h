// A datagram sink that keeps every datagram with its destination, in order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "visualiser/senders/sender_environment.h"

struct SentDatagram {
    std::vector<std::uint8_t> bytes;
    std::string address;
    std::uint16_t port;
};

class RecordingSink final : public qv::DatagramSink {
  public:
    void sendTo(std::span<const std::uint8_t> datagram, const std::string& address,
                std::uint16_t port) override {
        sent.push_back({{datagram.begin(), datagram.end()}, address, port});
    }

    std::vector<SentDatagram> sent;
};

// Senders with a recording sink, a fixed seed and a fixed clock.
inline qv::SenderEnvironment recordingEnvironment(const std::shared_ptr<RecordingSink>& sink,
                                                  std::uint32_t seed = 12345,
                                                  std::uint32_t ticks = 0xA1B2C3D4u) {
    return {sink, [seed] { return seed; }, [ticks] { return ticks; }};
}
