// CHOP channels as plain values, and their view through the host's CHOP input record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CPlusPlus_Common.h"

namespace qv::host {

struct ChopChannel {
    std::string name;
    std::vector<float> samples;
};

struct ChopChannels {
    std::vector<ChopChannel> channels;
    double sampleRate = 60.0;
    double startIndex = 0.0;

    void add(std::string name, std::vector<float> samples) {
        channels.push_back({std::move(name), std::move(samples)});
    }
    // The longest channel's length; shorter channels read as zero-padded.
    int32_t numSamples() const;
    int32_t numChannels() const { return static_cast<int32_t>(channels.size()); }
    const ChopChannel* find(const std::string& name) const;
};

// Serves one ChopChannels (its own copy) through TD::OP_CHOPInput, every channel padded
// with zeros to the same length.
class ChopInput final : public TD::OP_CHOPInput {
  public:
    explicit ChopInput(ChopChannels channels, const char* path = "/chop", uint32_t id = 1);
    ChopInput(const ChopInput&) = delete;
    ChopInput& operator=(const ChopInput&) = delete;

    const ChopChannels& channels() const { return channels_; }

  private:
    ChopChannels channels_;
    std::string path_;
    std::vector<const float*> data_;
    std::vector<const char*> names_;
};

}  // namespace qv::host
