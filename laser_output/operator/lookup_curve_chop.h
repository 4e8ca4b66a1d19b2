// Lookup curves read from a CHOP named by a parameter.
#pragma once

#include "CPlusPlus_Common.h"
#include "laser_output/engine/lookup_curve.h"

namespace qv::laser {

// Every sample of the CHOP's first channel, clamped to lower..upper; NaN reads as lower.
// Empty when there is no CHOP, no channel or no sample. When the values equal those of
// `previous`, its block is returned, so an unchanged CHOP allocates nothing.
LookupCurve readLookupCurve(const TD::OP_CHOPInput* chop, const LookupCurve& previous = {},
                            float lower = 0.0f, float upper = 1.0f);

}  // namespace qv::laser
