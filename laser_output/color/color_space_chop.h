#pragma once

#include <string>

#include "laser_output/color/channel_set.h"
#include "laser_output/color/color_space_primaries.h"
#include "platform/result.h"

namespace qv::laser {

// Reads the eight channels rx, ry, gx, gy, bx, by, wx, wy (first sample of each). A refusal's
// text says why, in the words the operator shows.
qv::Result<ColorSpacePrimaries> parseColorSpaceChop(const ChannelSet& chop);

}  // namespace qv::laser
