// Drains one receiver in a thread of its own and only counts what arrives: a listener for
// benchmarks, which must not slow the sender's thread by decoding or keeping the datagrams.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <utility>

#include "platform/udp_receiver.h"

namespace qv::glowscope::test {

class DatagramDrain {
  public:
    explicit DatagramDrain(platform::UdpReceiver receiver)
        : receiver_(std::move(receiver)), thread_([this](std::stop_token stop) { run(stop); }) {}
    DatagramDrain(const DatagramDrain&) = delete;
    DatagramDrain& operator=(const DatagramDrain&) = delete;
    ~DatagramDrain() { thread_.request_stop(); }

    std::size_t count() const { return count_.load(std::memory_order_relaxed); }

  private:
    void run(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            if (receiver_.receive(std::chrono::milliseconds(20)))
                count_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    platform::UdpReceiver receiver_;
    std::atomic<std::size_t> count_{0};
    std::jthread thread_;  // last: it stops and joins before the receiver goes
};

}  // namespace qv::glowscope::test
