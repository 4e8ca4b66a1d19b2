// Keeps every datagram the senders hand on, instead of sending it.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "visualiser/senders/sender_environment.h"

namespace qv::glowscope::test {

struct SentDatagram {
    std::vector<uint8_t> bytes;
    std::string address;
    uint16_t port;
};

class RecordingSink final : public DatagramSink {
  public:
    void sendTo(std::span<const uint8_t> datagram, const std::string& address,
                uint16_t port) override {
        // A refused datagram is not recorded. With throwsLeft at 2, the first two calls throw and
        // the third is stored.
        if (throwsLeft > 0) {
            --throwsLeft;
            if (outOfMemory) {
                throw std::bad_alloc();
            }
            throw std::runtime_error("sink refused the datagram");
        }
        // Copies the bytes, because the span only views memory owned by the caller, which may
        // reuse it after the call.
        sent.push_back({{datagram.begin(), datagram.end()}, address, port});
    }

    std::vector<SentDatagram> sent;
    // Counts down by one per refusal; at zero every datagram is accepted.
    int throwsLeft = 0;
    bool outOfMemory = false;  // what the refusals throw
};

}  // namespace qv::glowscope::test
