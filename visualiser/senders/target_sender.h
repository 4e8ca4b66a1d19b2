// Sends frames to one visualiser target: splits each frame into datagrams of the target's
// layout, protects, scrambles and sends them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "visualiser/senders/packed_frames.h"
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
    // The same for a frame that other targets may send too: a packing they share is taken
    // from the frame, packed once; any other is packed straight into the datagrams.
    void sendPacked(PackedFrames& frame, std::uint8_t rate, std::uint8_t stream);
    // Announces this target's packing to a frame it is going to send.
    void expect(PackedFrames& frame) const;

  private:
    const VisualiserTarget& target_;
    const DatagramLayout& layout_;
    // The bytes every datagram starts with up to its first point: the fixed bytes and the
    // source name, zeros elsewhere.
    std::vector<std::uint8_t> header_;
    // Storage kept for the next frame: the frame when this target sends alone, its datagrams one
    // after another, their destinations where they change with the packet, and the batch handed to
    // the sink.
    PackedFrames ownFrame_;
    std::vector<std::uint8_t> datagrams_;
    std::vector<std::array<char, 16>> addresses_;
    std::vector<OutgoingDatagram> batch_;
    SenderLink link_;
};

}  // namespace qv
