// CHOP channels as plain values, whatever SDK generation serves or produces them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // Pads every channel with zeros to numSamples().
    void padToLongest();
};

}  // namespace qv::host
