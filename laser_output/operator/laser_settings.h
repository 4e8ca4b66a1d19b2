// Turns the operator's parameters into the engine's settings record for one cook.
#pragma once

#include <cstdint>

#include "CPlusPlus_Common.h"
#include "laser_output/engine/laser_parameters.h"

namespace qv::laser {

// 48000, 96000 or 192000 from the Outputrate menu.
std::int32_t outputSampleRate(const TD::OP_Inputs& inputs);

// Every field that comes from a parameter or a lookup CHOP. The target colour space is left
// at "none"; the cook parses it separately because that step can fail. Curves whose values
// are those of `previous` share its blocks.
LaserParameters readLaserParameters(const TD::OP_Inputs& inputs,
                                    const LookupCurve& defaultCornerHoldCurve,
                                    const LaserParameters& previous = {});

}  // namespace qv::laser
