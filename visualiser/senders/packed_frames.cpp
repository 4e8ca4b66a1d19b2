/*
 * Keeps packed bytes per pair of packing and dwell, so targets that agree on both reuse one
 * result. Each frame begins with reset(), then expect() counts the targets that shared() judges
 * by, and packed() fills an entry on demand.
 */
#include "visualiser/senders/packed_frames.h"

#include <algorithm>

#include "visualiser/senders/point_packing.h"

namespace qv {

void PackedFrames::reset(std::span<const PackedPoint> points) {
    points_ = points;
    for (Packed& p : packed_) {
        p.targets = 0;
        p.current = false;
    }
}

PackedFrames::Packed& PackedFrames::entry(PointPacking packing, std::size_t dwell) {
    const auto found = std::find_if(packed_.begin(), packed_.end(), [&](const Packed& p) {
        return p.packing == packing && p.dwell == dwell;
    });
    if (found != packed_.end())
        return *found;
    // Growing the vector may move the entries, which ends earlier Packed references.
    return packed_.emplace_back(Packed{packing, dwell, 0, false, {}});
}

void PackedFrames::expect(PointPacking packing, std::size_t dwell) {
    ++entry(packing, dwell).targets;
}

bool PackedFrames::shared(PointPacking packing, std::size_t dwell) const {
    return std::any_of(packed_.begin(), packed_.end(), [&](const Packed& p) {
        return p.packing == packing && p.dwell == dwell && p.targets > 1;
    });
}

std::span<const std::uint8_t> PackedFrames::packed(PointPacking packing, std::size_t dwell) {
    Packed& p = entry(packing, dwell);
    if (!p.current) {
        const std::size_t count = dweltCount(points_, dwell);
        // With a dwell of 5, 100 glimpse points give 110 places of 7 bytes, 770 in all.
        p.bytes.resize(count * packedPointBytes(packing));
        packDwelt(packing, points_, dwell, 0, count, p.bytes);
        p.current = true;
    }
    return p.bytes;
}

}  // namespace qv
