// The one sender the visualiser operator talks to: packs frames and fans them out to targets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "visualiser/senders/packed_frames.h"
#include "visualiser/senders/sample_frame.h"
#include "visualiser/senders/sender_environment.h"
#include "visualiser/senders/target_id.h"
#include "visualiser/senders/target_sender.h"
#include "visualiser/senders/visualization_sender.h"

namespace qv {

// Stream numbers travel in one byte: only streams 0 to 255 are sent.
inline constexpr std::uint64_t kSentStreams = 256;

class CombinedVisualizationSender final : public VisualizationSender {
  public:
    // One target sender for each row of the target table, all of them disabled.
    explicit CombinedVisualizationSender(std::string sourceName,
                                         SenderEnvironment environment = {});

    // Both reach only the targets enabled at the time, in ascending id order.
    void nextFrame() override;
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

    // Ids without a target are ignored.
    void setEnabled(TargetId id, bool on);
    bool isEnabled(TargetId id) const;

    // Colour-delays, packs and sends one frame; needs "XY" then "RGB" and at least 5 channels.
    void visualize(const SampleFrame& frame, std::uint64_t stream, double colorDelayMs);

  private:
    std::map<TargetId, std::shared_ptr<TargetSender>> targets_;
    std::map<TargetId, bool> enabled_;
    // The points of the last frame and their packings, kept for the next; the targets that
    // share a packing share its bytes.
    std::vector<PackedPoint> points_;
    PackedFrames packed_;
};

}  // namespace qv
