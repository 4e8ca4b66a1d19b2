/*
 * Holds the newest samples of one stream in a ring, one block of floats per channel with a write
 * position shared by them, and cuts frames out of it. Samples enter through append, which resets
 * on a new rate or format, then counts markers, copies the samples and raises the fill. On the way
 * out, tail and latestMarkerFrame step back from the write position to find a start, and copyOut
 * unwraps the ring from there. findFrameMarkers runs the same backward search on a plain frame, so
 * the two searches have to keep the same rules.
 */
#include "visualiser/operator/stream_history.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::glowscope {

namespace {

constexpr uint64_t kInitialCapacity = 1000;
constexpr uint64_t kInitialRate = 48000;
// Positions of r, g and b in the frame's channel order. The two marker searches below spell out
// the same 2, 3 and 4, so a new order has to be changed there too.
constexpr std::size_t kColorChannels[] = {2, 3, 4};

// Channel values at index, 0 where a channel is shorter than the frame claims.
float sampleAt(const SampleFrame::Channel& channel, uint64_t index) {
    return index < channel.size() ? channel[index] : 0.0f;
}

}  // namespace

// The marker count starts at the capacity, as if a whole ring had passed without a marker, so the
// very first marker is far enough from a previous one to count.
StreamHistory::StreamHistory()
    : capacity_(kInitialCapacity),
      format_(xyRgbFormat()),
      sampleRate_(kInitialRate),
      samplesSinceMarker_(kInitialCapacity) {
    allocateRing();
}

void StreamHistory::allocateRing() {
    ring_.clear();
    try {
        ring_.reserve(format_.size());
        for (std::size_t c = 0; c < format_.size(); ++c) {
            ring_.push_back(std::make_unique_for_overwrite<float[]>(capacity_));
        }
    } catch (...) {
        // No room at all rather than room for some channels.
        capacity_ = 0;
        ring_.clear();
        throw;
    }
}

void StreamHistory::setCapacity(uint64_t n, const ChannelFormat& format) {
    // Everything is zeroed before the ring is freed, so a failed allocation leaves a consistent
    // empty store. The new capacity must be set before allocateRing, which sizes the blocks by it.
    capacity_ = 0;
    fill_ = 0;
    writePosition_ = 0;
    samplesSinceMarker_ = 0;
    ring_.clear();
    if (!format.empty() && format != format_) {
        format_ = format;
    }
    capacity_ = n;
    allocateRing();
    samplesSinceMarker_ = n;
}

uint64_t StreamHistory::storageBytes(uint64_t n, const ChannelFormat& format) {
    // One million samples of five channels take 1,000,000 * 5 * 4 = 20,000,000 bytes.
    return n * format.size() * sizeof(SampleFrame::Channel::value_type);
}

void StreamHistory::reset(const SampleFrame& like) {
    fill_ = 0;
    // What the ring held is never read again, so only a change of channel count needs new room.
    if (!like.format().empty() && like.format() != format_) {
        // Compared before format_ is overwritten; afterwards the two counts would always agree.
        const bool sameCount = like.format().size() == format_.size();
        format_ = like.format();
        if (!sameCount) {
            allocateRing();
        }
    }
    writePosition_ = 0;
    samplesSinceMarker_ = capacity_;
    sampleRate_ = like.sampleRate();
}

void StreamHistory::append(const SampleFrame& frame) {
    // Checked before the empty-frame return, so a frame without samples still empties the ring
    // when its rate or format differs.
    if (frame.sampleRate() != sampleRate_ || frame.format() != format_) {
        reset(frame);
    }
    const uint64_t n = frame.sampleCount();
    if (n == 0) {
        return;
    }
    countMarkers(frame);
    copySamples(frame);
    // n is cut to the capacity before the addition, so the sum cannot wrap for a huge n. With
    // capacity 1000, fill 900 and n 300 the result is min(1200, 1000) = 1000.
    fill_ = std::min(fill_ + std::min(n, capacity_), capacity_);
}

// Walks the whole frame, including samples that copySamples will skip because they no longer fit.
// The count stops at the capacity, which then means "at least this long ago".
void StreamHistory::countMarkers(const SampleFrame& frame) {
    const uint64_t n = frame.sampleCount();
    const auto& channels = frame.channels();
    // Also guards the indexing below: with fewer than five channels the test stops before touching
    // the colour channels, and the samples count as ordinary.
    const bool hasColor = channels.size() >= 5;
    for (uint64_t i = 0; i < n; ++i) {
        const bool marker = hasColor && isFrameMarker(sampleAt(channels[kColorChannels[0]], i),
                                                      sampleAt(channels[kColorChannels[1]], i),
                                                      sampleAt(channels[kColorChannels[2]], i));
        if (marker && samplesSinceMarker_ > kMarkerSpacing) {
            samplesSinceMarker_ = 0;
        } else if (samplesSinceMarker_ < capacity_) {
            ++samplesSinceMarker_;
        }
    }
}

// Only the last capacity samples can survive, so a longer frame is copied from its tail;
// the write position ends where writing every sample one by one would leave it.
void StreamHistory::copySamples(const SampleFrame& frame) {
    // Without room there is nothing to write, and the remainders below would divide by zero.
    if (capacity_ == 0) {
        return;
    }
    const uint64_t n = frame.sampleCount();
    // With capacity 1000, write position 900 and 1300 samples, 300 are skipped and 1000 copied.
    // They start at (900 + 300) % 1000 = 200: the first 800 fill the ring to its end, the other
    // 200 go to its front.
    const uint64_t skipped = n > capacity_ ? n - capacity_ : 0;
    const uint64_t count = n - skipped;
    const uint64_t start = (writePosition_ + skipped % capacity_) % capacity_;
    const uint64_t firstPart = std::min(count, capacity_ - start);
    const auto& source = frame.channels();
    for (std::size_t c = 0; c < ring_.size(); ++c) {
        float* target = ring_[c].get();
        // The block copy needs a source channel that really holds n samples; otherwise it would
        // read past the channel's end.
        if (c < source.size() && source[c].size() >= n) {
            const float* from = source[c].data() + skipped;
            std::copy(from, from + firstPart, target + start);
            std::copy(from + firstPart, from + count, target);
            continue;
        }
        // A channel shorter than the frame reads as zeros past its end.
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t position = (start + i) % capacity_;
            target[position] = c < source.size() ? sampleAt(source[c], skipped + i) : 0.0f;
        }
    }
    writePosition_ = (writePosition_ + n % capacity_) % capacity_;
}

// Needs position below the capacity and count no larger than it. Callers give out the store's
// format first, because only channels present on both sides are copied.
void StreamHistory::copyOut(uint64_t position, uint64_t count, SampleFrame& out) const {
    out.resize(0);
    // From position 900 of 1000, a count of 300 takes 100 samples up to the end and 200 from the
    // front. Without a wrap the second piece is empty.
    const uint64_t firstPart = std::min(count, capacity_ - position);
    auto& channels = out.channels();
    for (std::size_t c = 0; c < ring_.size() && c < channels.size(); ++c) {
        const float* from = ring_[c].get();
        channels[c].assign(from + position, from + position + firstPart);
        channels[c].insert(channels[c].end(), from, from + (count - firstPart));
    }
}

SampleFrame StreamHistory::tail(uint64_t n) const {
    SampleFrame result(format_, sampleRate_);
    tail(n, result);
    return result;
}

void StreamHistory::tail(uint64_t n, SampleFrame& out) const {
    out.resize(0, format_);
    out.setSampleRate(sampleRate_);
    const uint64_t m = std::min(n, fill_);
    if (m > 0) {
        // Adding the capacity before subtracting keeps the unsigned value from going below zero:
        // write position 100, m 300 and capacity 1000 give 800. A nonzero m implies a nonzero
        // capacity, so the remainder is defined.
        copyOut((writePosition_ + capacity_ - m) % capacity_, m, out);
    }
}

bool StreamHistory::latestMarkerFrame(uint64_t n, SampleFrame& out) const {
    out.resize(0, format_);
    out.setSampleRate(sampleRate_);
    const uint64_t m = std::min(n, fill_);
    if (m == 0 || ring_.size() < 5 ||
        m > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    // Slot of the oldest sample searched. In the loop, i counts from that sample while position is
    // the matching ring slot, and both step back together.
    const uint64_t start = (writePosition_ + capacity_ - m) % capacity_;
    const float* r = ring_[2].get();
    const float* g = ring_[3].get();
    const float* b = ring_[4].get();
    int64_t first = -1;
    int64_t last = -1;
    uint64_t position = (start + m - 1) % capacity_;
    for (int64_t i = static_cast<int64_t>(m) - 1; i >= 0; --i) {
        if (isFrameMarker(r[position], g[position], b[position])) {
            // The newest marker ends the frame and stays fixed, so spacing is measured from it.
            // With markers at 10, 100 and 110, the one at 100 is only 10 away and is passed over,
            // giving the frame [10, 110).
            if (last == -1) {
                last = i;
            } else if (last - i > static_cast<int64_t>(kMarkerSpacing)) {
                first = i;
                break;
            }
        }
        position = position == 0 ? capacity_ - 1 : position - 1;
    }
    if (first == -1) {
        return false;
    }
    copyOut((start + static_cast<uint64_t>(first)) % capacity_, static_cast<uint64_t>(last - first),
            out);
    return true;
}

// Go by the return value, not by last: with a single marker in the frame, last is set although the
// result is false.
bool findFrameMarkers(const SampleFrame& frame, int32_t& first, int32_t& last) {
    first = -1;
    last = -1;
    const auto& channels = frame.channels();
    const uint64_t n = frame.sampleCount();
    if (channels.size() < 5 || n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    for (int64_t i = static_cast<int64_t>(n) - 1; i >= 0; --i) {
        const auto index = static_cast<uint64_t>(i);
        if (!isFrameMarker(sampleAt(channels[2], index), sampleAt(channels[3], index),
                           sampleAt(channels[4], index))) {
            continue;
        }
        if (last == -1) {
            last = static_cast<int32_t>(i);
        } else if (last - i > static_cast<int64_t>(kMarkerSpacing)) {
            first = static_cast<int32_t>(i);
            break;
        }
    }
    return first != -1 && last != -1;
}

}  // namespace qv::glowscope
