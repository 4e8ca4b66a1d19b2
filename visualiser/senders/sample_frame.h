// A stretch of laser samples of one stream, held channel by channel.
#pragma once

#include <cstdint>
#include <vector>

#include "visualiser/senders/channel_format.h"

namespace qv {

// Longest colour delay, in samples, that can change a datagram: no sender sends more points of
// one frame than 254 datagrams of 236.
inline constexpr std::uint32_t kMaxColorDelaySamples = 254 * 236;

class SampleFrame {
  public:
    using Channel = std::vector<float>;

    SampleFrame(ChannelFormat format, std::uint64_t sampleRate);

    // Discards every sample and leaves n zeros per channel; an empty format keeps the current one.
    void resize(std::uint64_t n, const ChannelFormat& format = {});
    std::uint64_t sampleCount() const;

    // Copies samples [begin, end) into target, which takes this frame's format and rate.
    void slice(std::uint64_t begin, std::uint64_t end, SampleFrame& target) const;
    // Copies into target with the colours (delay > 0) or the positions (delay < 0) starting
    // |delay| milliseconds later; target keeps its own sample rate.
    void withColorDelay(double delayMs, SampleFrame& target) const;
    // The samples by which withColorDelay shifts, and the samples it copies: the length all
    // channels share (sampleCount() when the channels are even).
    std::uint64_t colorDelaySamples(double delayMs) const;
    std::uint64_t evenCount() const;
    // Cuts the frame to its stretch from the first dark sample to just before the last one.
    void trimToBlank();
    // Dwells n dark samples at the first point before and at the last point after the frame.
    void padBlanked(std::uint64_t n);

    const ChannelFormat& format() const { return format_; }
    std::uint64_t sampleRate() const { return sampleRate_; }
    void setSampleRate(std::uint64_t rate) { sampleRate_ = rate; }

    // One vector per format entry; callers that write keep them all the same length.
    const std::vector<Channel>& channels() const { return channels_; }
    std::vector<Channel>& channels() { return channels_; }

  private:
    bool isDark(std::size_t index) const;

    std::vector<Channel> channels_;
    ChannelFormat format_;
    std::uint64_t sampleRate_;
};

}  // namespace qv
