// Writes one FrameRecord into a SOP output: a point per FramePoint and line strips through
// the runs the beam draws.
#pragma once

#include <cstdint>

#include "SOP_CPlusPlusBase.h"
#include "picture_readers/common/frame_record.h"

namespace qv::readers {

// The laser point attributes that picture files carry for the laser output operator.
inline constexpr const char* kCornerAttribute = "QvtCorner";
inline constexpr const char* kCornerHoldAddAttribute = "QvtCornerHoldAdd";
inline constexpr const char* kCornerHoldLookupFactorAttribute = "QvtCornerHoldLookupFactor";

// ILDA variant: blanked points start a new strip and are transparent black; with raw on the
// whole frame is one strip.
void frameToGeometry(SOP_Output* output, const FrameRecord& frame, bool raw);

// Picture variant: blanked points end a strip and keep the last lit colour; every point
// carries the corner-hold attributes for the given scan rate (points per second).
void frameToGeometry(SOP_Output* output, const FrameRecord& frame, int32_t scanRate);

}  // namespace qv::readers
