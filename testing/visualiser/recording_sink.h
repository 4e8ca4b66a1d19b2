// A datagram sink that keeps every datagram with its destination, in order, instead of sending
// it; it can be told to refuse the next datagrams as a failing transport would.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "visualiser/senders/sender_environment.h"

namespace qv::test {

struct SentDatagram {
    std::vector<std::uint8_t> bytes;
    std::string address;
    std::uint16_t port;
};

class RecordingSink final : public DatagramSink {
  public:
    void sendTo(std::span<const std::uint8_t> datagram, const std::string& address,
                std::uint16_t port) override {
        if (throwsLeft > 0) {
            --throwsLeft;
            if (outOfMemory) {
                throw std::bad_alloc();
            }
            throw std::runtime_error("sink refused the datagram");
        }
        sent.push_back({{datagram.begin(), datagram.end()}, address, port});
    }

    std::vector<SentDatagram> sent;
    int throwsLeft = 0;
    bool outOfMemory = false;  // what the refusals throw
};

// Senders with a recording sink, a fixed seed and a fixed clock.
inline SenderEnvironment recordingEnvironment(const std::shared_ptr<RecordingSink>& sink,
                                              std::uint32_t seed = 12345,
                                              std::uint32_t ticks = 0xA1B2C3D4u) {
    return {sink, [seed] { return seed; }, [ticks] { return ticks; }};
}

}  // namespace qv::test
