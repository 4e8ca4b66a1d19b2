// Serves one ChopChannels (its own copy, every channel padded with zeros to the same length)
// through the OP_CHOPInput record of either SDK generation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/chop_channels.h"

namespace qv::host {

// The record's raw pointers lead into this object's own members, so they are good only while it
// lives, and the channel vectors must not be resized after construction.
template <class Record>
class ChopInputOf final : public Record {
  public:
    explicit ChopInputOf(ChopChannels channels, const char* path = "/chop", uint32_t id = 1)
        : Record(), channels_(std::move(channels)), path_(path ? path : "") {
        // Padding comes before the loop because resizing can move a channel's samples, which would
        // leave the pointers collected below dangling.
        channels_.padToLongest();
        for (auto& channel : channels_.channels) {
            data_.push_back(channel.samples.data());
            names_.push_back(channel.name.c_str());
        }
        this->opPath = path_.c_str();
        this->opId = id;
        this->numChannels = channels_.numChannels();
        this->numSamples = channels_.numSamples();
        this->sampleRate = channels_.sampleRate;
        this->startIndex = channels_.startIndex;
        // With no channels both arrays are null rather than pointers to empty storage.
        this->channelData = data_.empty() ? nullptr : data_.data();
        this->nameData = names_.empty() ? nullptr : names_.data();
        this->totalCooks = 1;
    }
    // A copy would carry record pointers into the source object's storage; declaring these also
    // rules out implicit moves.
    ChopInputOf(const ChopInputOf&) = delete;
    ChopInputOf& operator=(const ChopInputOf&) = delete;

    const ChopChannels& channels() const { return channels_; }

  private:
    ChopChannels channels_;
    std::string path_;
    std::vector<const float*> data_;
    std::vector<const char*> names_;
};

}  // namespace qv::host
