// Sends frames to one visualiser target: splits each frame into datagrams of the target's
// layout, protects, scrambles and sends them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "visualiser/senders/sender_environment.h"
#include "visualiser/senders/sender_link.h"
#include "visualiser/senders/visualiser_targets.h"
#include "visualiser/senders/visualization_sender.h"

namespace qv {

class TargetSender : public VisualizationSender {
  public:
    TargetSender(const VisualiserTarget& target, std::string sourceName,
                 SenderEnvironment environment);

    // Dwells the target's blanked points around the frame; a frame without points has no
    // place to dwell at and goes out empty.
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

  private:
    void sendDatagrams(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream);

    const VisualiserTarget& target_;
    const DatagramLayout& layout_;
    // The bytes every datagram starts with up to its first point: the fixed bytes and the
    // source name, zeros elsewhere.
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> datagram_;
    std::vector<PackedPoint> dwelt_;  // the frame with its dwell, kept for the next frame
    SenderLink link_;
};

}  // namespace qv
