#include "host/chop_channels.h"

#include <algorithm>

namespace qv::host {

int32_t ChopChannels::numSamples() const {
    size_t longest = 0;
    for (const auto& channel : channels)
        longest = std::max(longest, channel.samples.size());
    return static_cast<int32_t>(std::min<size_t>(longest, INT32_MAX));
}

const ChopChannel* ChopChannels::find(const std::string& name) const {
    for (const auto& channel : channels) {
        if (channel.name == name)
            return &channel;
    }
    return nullptr;
}

ChopInput::ChopInput(ChopChannels channels, const char* path, uint32_t id)
    : channels_(std::move(channels)), path_(path ? path : "") {
    const int32_t length = channels_.numSamples();
    for (auto& channel : channels_.channels) {
        channel.samples.resize(static_cast<size_t>(length), 0.0f);
        data_.push_back(channel.samples.data());
        names_.push_back(channel.name.c_str());
    }
    opPath = path_.c_str();
    opId = id;
    numChannels = channels_.numChannels();
    numSamples = length;
    sampleRate = channels_.sampleRate;
    startIndex = channels_.startIndex;
    channelData = data_.empty() ? nullptr : data_.data();
    nameData = names_.empty() ? nullptr : names_.data();
    totalCooks = 1;
}

}  // namespace qv::host
