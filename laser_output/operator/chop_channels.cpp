/*
 * Repackages the host's counts and array pointers without copying any samples.
 */
#include "laser_output/operator/chop_channels.h"

namespace qv::laser {

ChannelSet chopChannels(const TD::OP_CHOPInput& chop) {
    return {chop.numChannels, chop.numSamples, chop.nameData, chop.channelData};
}

}  // namespace qv::laser
