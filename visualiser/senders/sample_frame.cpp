/*
 * Holds samples as one float vector per format entry and cuts, delays, trims or pads them.
 * Channels 0 and 1 are treated as positions, which delay and padding handle apart from the rest.
 * Slicing, delaying and trimming take their length from evenCount(), since callers can resize
 * channels directly. The first two write to a target frame, trimming and padding work in place.
 */
#include "visualiser/senders/sample_frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

// trunc(|rate * ms / 1000|) with NaN and infinity taken as no delay and the count held at the
// longest delay that still changes what is sent; beyond it the copy would only grow.
std::uint64_t delaySamples(std::uint64_t rate, double delayMs) {
    // At 30000 samples a second, -2 ms gives 60; the sign is left to the caller.
    const double samples = std::fabs(static_cast<double>(rate) * (delayMs / 1000.0));
    if (!std::isfinite(samples))
        return 0;
    // Tested before the cast, because converting a double too large for the integer is undefined.
    if (samples >= static_cast<double>(kMaxColorDelaySamples))
        return kMaxColorDelaySamples;
    return static_cast<std::uint64_t>(samples);
}

}  // namespace

// channels_ is declared before format_, so format.size() is read before format is moved from.
SampleFrame::SampleFrame(ChannelFormat format, std::uint64_t sampleRate)
    : channels_(format.size()), format_(std::move(format)), sampleRate_(sampleRate) {}

void SampleFrame::resize(std::uint64_t n, const ChannelFormat& format) {
    // Assigning an equal format would still copy its entries.
    if (!format.empty() && format != format_)
        format_ = format;
    channels_.resize(format_.size());
    for (Channel& channel : channels_)
        channel.assign(n, 0.0f);
}

std::uint64_t SampleFrame::sampleCount() const {
    return channels_.empty() ? 0 : channels_[0].size();
}

void SampleFrame::slice(std::uint64_t begin, std::uint64_t end, SampleFrame& target) const {
    // Emptying target would wipe the source, so the frame is copied first.
    if (&target == this) {
        const SampleFrame source = *this;
        source.slice(begin, end, target);
        return;
    }
    target.resize(0, format_);
    target.sampleRate_ = sampleRate_;
    // Bounds held to the shortest channel, so a frame whose channels were left uneven by a
    // caller still yields an even copy.
    end = std::min(end, evenCount());
    // Of 10 samples, begin 8 and end 20 copy two; begin 15 becomes 10 and copies none.
    begin = std::min(begin, end);
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const auto first = channels_[c].begin();
        target.channels_[c].assign(first + static_cast<std::ptrdiff_t>(begin),
                                   first + static_cast<std::ptrdiff_t>(end));
    }
}

void SampleFrame::withColorDelay(double delayMs, SampleFrame& target) const {
    if (&target == this) {
        const SampleFrame source = *this;
        source.withColorDelay(delayMs, target);
        return;
    }
    const std::uint64_t n = evenCount();
    const std::uint64_t d = colorDelaySamples(delayMs);
    target.resize(0, format_);
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        // With 3 samples and a shift of 2, a positive delay gives positions a b c 0 0 and colours
        // 0 0 a b c.
        const bool shifted = c < 2 ? delayMs < 0 : delayMs > 0;
        const auto samples = channels_[c].begin();
        Channel& out = target.channels_[c];
        out.assign(shifted ? d : 0, 0.0f);
        out.insert(out.end(), samples, samples + static_cast<std::ptrdiff_t>(n));
        out.resize(n + d, 0.0f);
    }
}

std::uint64_t SampleFrame::colorDelaySamples(double delayMs) const {
    return delaySamples(sampleRate_, delayMs);
}

std::uint64_t SampleFrame::evenCount() const {
    if (channels_.empty())
        return 0;
    std::size_t n = channels_[0].size();
    for (const Channel& channel : channels_)
        n = std::min(n, channel.size());
    return n;
}

// index must lie below evenCount(); a format without colour channels is dark everywhere.
bool SampleFrame::isDark(std::size_t index) const {
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        if (!isColorGroup(format_[c].group()))
            continue;
        // NaN compares false, so it counts as lit.
        if (!(channels_[c][index] < 0.01f))
            return false;
    }
    return true;
}

void SampleFrame::trimToBlank() {
    const std::uint64_t n = evenCount();
    if (n == 0)
        return;
    std::uint64_t first = n;
    std::uint64_t last = n;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (isDark(i)) {
            if (first == n)
                first = i;
            last = i;
        }
    }
    if (first == n || first == last)
        return;
    bool litBetween = false;
    for (std::uint64_t i = first; i < last && !litBetween; ++i)
        litBetween = !isDark(i);
    if (!litBetween)
        return;
    // Of 10 samples, dark ones at 2 and 8 keep 2 to 7; at 2 and 6 the span of 4 is under half, so
    // nothing is cut.
    if (0.5f * static_cast<float>(n) > static_cast<float>(last - first))
        return;
    // The tail goes first, as erasing the front would shift the index last.
    for (Channel& channel : channels_) {
        channel.erase(channel.begin() + static_cast<std::ptrdiff_t>(last), channel.end());
        channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(first));
    }
}

void SampleFrame::padBlanked(std::uint64_t n) {
    if (evenCount() == 0)
        return;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        // Read before inserting; with n = 2, positions 5 6 become 5 5 5 6 6 6, while other
        // channels get zeros.
        const float front = c < 2 ? channel.front() : 0.0f;
        const float back = c < 2 ? channel.back() : 0.0f;
        channel.insert(channel.begin(), n, front);
        channel.insert(channel.end(), n, back);
    }
}

}  // namespace qv
