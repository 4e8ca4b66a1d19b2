// Lookup curves read from a CHOP named by a parameter.
#pragma once

#include <vector>

#include "CPlusPlus_Common.h"

namespace qv::laser {

// Every sample of the CHOP's first channel, clamped to lower..upper; NaN reads as lower.
// Empty when there is no CHOP, no channel or no sample.
std::vector<float> readLookupCurve(const TD::OP_CHOPInput* chop, float lower = 0.0f,
                                   float upper = 1.0f);

}  // namespace qv::laser
