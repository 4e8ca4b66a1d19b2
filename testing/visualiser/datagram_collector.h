// Drains one receiver in a thread of its own, so that many cooks' datagrams cannot overflow
// the socket's buffer, and decodes each with the senders' independent decoder.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/udp_receiver.h"
#include "visualiser/decoder/datagram_decoder.h"

namespace qv::glowscope::test {

struct Arrival {
    std::string receiver;  // the label of the receiver it arrived at
    datagram_decoder::Datagram datagram;
};

class DatagramCollector {
  public:
    DatagramCollector(std::string label, platform::UdpReceiver receiver)
        : label_(std::move(label)),
          receiver_(std::move(receiver)),
          thread_([this](std::stop_token stop) { run(stop); }) {}
    DatagramCollector(const DatagramCollector&) = delete;
    DatagramCollector& operator=(const DatagramCollector&) = delete;
    ~DatagramCollector() { thread_.request_stop(); }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return arrivals_.size() + errors_.size();
    }
    std::vector<Arrival> arrivals() const {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }
    // Datagrams that were no visualiser's or failed to decode, with the reason.
    std::vector<std::string> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }

  private:
    void run(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            auto bytes = receiver_.receive(std::chrono::milliseconds(20));
            if (!bytes)
                continue;
            const auto program = datagram_decoder::identify(*bytes);
            auto decoded = program ? datagram_decoder::decode(*program, *bytes)
                                   : qv::Error<>{0, std::to_string(bytes->size()) +
                                                        " bytes that are no visualiser's"};
            std::lock_guard lock(mutex_);
            if (decoded)
                arrivals_.push_back({label_, std::move(decoded).value()});
            else
                errors_.push_back(label_ + ": " + decoded.error().text);
        }
    }

    std::string label_;
    platform::UdpReceiver receiver_;
    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    std::vector<std::string> errors_;
    std::jthread thread_;  // last: stops and joins before the members it uses go
};

}  // namespace qv::glowscope::test
