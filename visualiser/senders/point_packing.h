// Packs points into a datagram's point area in one of the programs' formats.
#pragma once

#include <cstdint>
#include <span>

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/packed_point.h"

namespace qv {

// out holds at least points.size() times the packing's bytes per point.
void packPoints(PointPacking packing, std::span<const PackedPoint> points,
                std::span<std::uint8_t> out);

}  // namespace qv
