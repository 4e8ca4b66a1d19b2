// Packs points into a datagram's point area in one of the programs' formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/packed_point.h"

namespace qv {

// The bytes of one point in a packing.
constexpr std::size_t packedPointBytes(PointPacking packing) {
    return packing == PointPacking::glimpse || packing == PointPacking::depence ? 7 : 6;
}

// out holds at least points.size() times the packing's bytes per point.
void packPoints(PointPacking packing, std::span<const PackedPoint> points,
                std::span<std::uint8_t> out);

// The points of a frame with dwell blanked points (zero colour) at its first point before it
// and at its last point after it; none for a frame without points.
std::size_t dweltCount(std::span<const PackedPoint> points, std::size_t dwell);
// Packs count of those points, from begin on; out holds at least count points' bytes.
void packDwelt(PointPacking packing, std::span<const PackedPoint> points, std::size_t dwell,
               std::size_t begin, std::size_t count, std::span<std::uint8_t> out);

}  // namespace qv
