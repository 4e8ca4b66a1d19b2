// One frame's points for the targets, packed once per point packing and dwell that several
// targets share; a target that shares its packing with none packs its points itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/packed_point.h"

namespace qv {

class PackedFrames {
  public:
    // Takes the next frame; nothing is packed until asked for. points must outlive its use.
    void reset(std::span<const PackedPoint> points);
    // Announces a target that will send the frame with this packing and dwell.
    void expect(PointPacking packing, std::size_t dwell);

    std::span<const PackedPoint> points() const { return points_; }
    // Whether more than one target announced this packing and dwell.
    bool shared(PointPacking packing, std::size_t dwell) const;
    // The frame with its dwell (see packDwelt) in the packing's bytes, packed on the first call
    // of the frame.
    std::span<const std::uint8_t> packed(PointPacking packing, std::size_t dwell);

  private:
    struct Packed {
        PointPacking packing;
        std::size_t dwell;
        std::size_t targets;  // announced for this frame
        bool current;         // packed from this frame
        std::vector<std::uint8_t> bytes;
    };

    Packed& entry(PointPacking packing, std::size_t dwell);

    std::span<const PackedPoint> points_;
    // One entry per packing and dwell seen so far; their storage is kept for the next frame.
    std::vector<Packed> packed_;
};

}  // namespace qv
