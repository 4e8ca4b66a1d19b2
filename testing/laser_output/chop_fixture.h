/*
 * Owns the names and samples of a set of channels and lends them out as a ChannelSet. add() fills
 * two parallel vectors, samples() and name() let a test alter one channel in place, and input()
 * rebuilds the pointer arrays behind the view. The view borrows from the fixture, so it must not
 * outlive it.
 */
#pragma once

#include <string>
#include <vector>

#include "laser_output/color/channel_set.h"

namespace qv::laser {

// A colour-space CHOP as the host hands it over: named channels of float samples.
class ChopFixture {
  public:
    ChopFixture& add(std::string name, std::vector<float> samples) {
        names_.push_back(std::move(name));
        samples_.push_back(std::move(samples));
        return *this;
    }

    // Eight channels rx..wy holding one sample each.
    static ChopFixture colorSpace(float rx, float ry, float gx, float gy, float bx, float by,
                                  float wx, float wy) {
        ChopFixture f;
        f.add("rx", {rx}).add("ry", {ry}).add("gx", {gx}).add("gy", {gy});
        f.add("bx", {bx}).add("by", {by}).add("wx", {wx}).add("wy", {wy});
        return f;
    }

    std::vector<float>& samples(size_t channel) { return samples_[channel]; }
    std::string& name(size_t channel) { return names_[channel]; }

    // Call it again after add(), a rename or a resize, since those can move the memory the earlier
    // pointers refer to.
    const ChannelSet& input() {
        namePointers_.clear();
        dataPointers_.clear();
        for (size_t i = 0; i < names_.size(); ++i) {
            namePointers_.push_back(names_[i].c_str());
            dataPointers_.push_back(samples_[i].data());
        }
        chop_.numChannels = static_cast<int32_t>(names_.size());
        // Channel 0 alone sets the sample count; resizing another channel does not change it.
        chop_.numSamples = samples_.empty() ? 0 : static_cast<int32_t>(samples_[0].size());
        chop_.names = namePointers_.data();
        chop_.samples = dataPointers_.data();
        return chop_;
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::vector<float>> samples_;
    std::vector<const char*> namePointers_;
    std::vector<const float*> dataPointers_;
    ChannelSet chop_{};
};

}  // namespace qv::laser
