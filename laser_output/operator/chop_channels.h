// The host's CHOP input as the plain channel arrays the colour library reads.
#pragma once

#include "CPlusPlus_Common.h"
#include "laser_output/color/channel_set.h"

namespace qv::laser {

// Borrows the input's arrays: valid while the input is, that is for the cook.
ChannelSet chopChannels(const TD::OP_CHOPInput& chop);

}  // namespace qv::laser
