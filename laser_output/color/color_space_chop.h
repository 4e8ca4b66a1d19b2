#pragma once

#include <string>

#include "laser_output/color/channel_set.h"
#include "laser_output/color/color_space_primaries.h"

namespace qv::laser {

// Reads the eight channels rx, ry, gx, gy, bx, by, wx, wy (first sample of each) into out.
// On false, message says why and out is left exactly as it was.
bool parseColorSpaceChop(const ChannelSet& chop, ColorSpacePrimaries& out, std::string& message);

}  // namespace qv::laser
