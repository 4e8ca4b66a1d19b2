#pragma once

// The visualiser senders as they stood before their target table and speed rework, kept only
// so the benchmarks can show the speed-up against them in the same run: a random device made
// for every frame, the CRC-32 eight bytes a step, fresh buffers for every frame. They must
// send the same datagrams byte for byte for the same seeds.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/packed_point.h"
#include "visualiser/senders/sample_frame.h"
#include "visualiser/senders/sender_environment.h"

namespace first_version {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// One target: its layout, its dwell and its own copy of the environment, whose sink must be
// set.
class TargetSender {
  public:
    TargetSender(const qv::DatagramLayout& layout, std::size_t dwell, const std::string& sourceName,
                 qv::SenderEnvironment environment);

    void nextFrame() { ++frameCounter_; }
    void send(std::span<const qv::PackedPoint> points, std::uint8_t rate, std::uint8_t stream);

  private:
    void sendDatagrams(std::span<const qv::PackedPoint> points, std::uint8_t rate,
                       std::uint8_t stream);

    const qv::DatagramLayout& layout_;
    std::size_t dwell_;
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> datagram_;
    qv::SenderEnvironment environment_;
    std::uint8_t frameCounter_ = 0;
};

class CombinedSender {
  public:
    CombinedSender(const std::string& sourceName, const qv::SenderEnvironment& environment);

    void setEnabled(std::int32_t id, bool on);
    void nextFrame();
    void visualize(const qv::SampleFrame& frame, std::uint64_t stream, double colorDelayMs);

  private:
    void send(std::span<const qv::PackedPoint> points, std::uint8_t rate, std::uint8_t stream);

    std::map<std::int32_t, std::shared_ptr<TargetSender>> targets_;
    std::map<std::int32_t, bool> enabled_;
};

}  // namespace first_version
