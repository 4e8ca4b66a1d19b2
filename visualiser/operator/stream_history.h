// The last second of one stream's samples, with the count of samples since its last marker.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "visualiser/senders/channel_format.h"
#include "visualiser/senders/sample_frame.h"

namespace qv::glowscope {

// Markers closer than this to the last counted one are ordinary samples.
inline constexpr uint64_t kMarkerSpacing = 20;

class StreamHistory {
  public:
    // An empty ring of 1000 "XY RGB" samples at 48000 per second.
    StreamHistory();

    // Empties the ring and sizes it for n samples of the given format. The old ring is freed
    // first, so the two never take memory at once; when the allocation fails the ring is left
    // empty with no room. The room is not cleared: nothing is read that was not appended.
    void setCapacity(uint64_t n, const ChannelFormat& format);
    // Appends every sample of frame; a change of rate or format empties the ring first.
    void append(const SampleFrame& frame);
    // The last min(n, fill) samples appended, oldest first, in the store's format and rate;
    // the second form writes them into out's own storage.
    SampleFrame tail(uint64_t n) const;
    void tail(uint64_t n, SampleFrame& out) const;
    // What findFrameMarkers and SampleFrame::slice make of tail(n), read from the ring in
    // place: out becomes the frame [first, last) in the store's format and rate, in out's own
    // storage. False, with out empty, when no such frame lies in the last n samples.
    bool latestMarkerFrame(uint64_t n, SampleFrame& out) const;

    uint64_t capacity() const { return capacity_; }
    uint64_t fill() const { return fill_; }
    uint64_t samplesSinceMarker() const { return samplesSinceMarker_; }
    // What the ring's storage takes, and what a ring of n samples of the format would take.
    uint64_t storageBytes() const { return storageBytes(capacity_, format_); }
    static uint64_t storageBytes(uint64_t n, const ChannelFormat& format);

  private:
    void reset(const SampleFrame& like);
    // capacity_ samples of room per channel of format_, left unwritten.
    void allocateRing();
    void countMarkers(const SampleFrame& frame);
    void copySamples(const SampleFrame& frame);
    // Resizes out to count samples and copies them from the ring, starting at position and
    // wrapping at the capacity.
    void copyOut(uint64_t position, uint64_t count, SampleFrame& out) const;

    uint64_t capacity_;
    uint64_t fill_ = 0;
    // The samples held: their format and rate, and one block of capacity samples per channel.
    // Only the fill samples before the write position are ever read, so the blocks are not
    // cleared: a second of history per stream would be written twice, and every page touched
    // on the cook that sizes it.
    ChannelFormat format_;
    uint64_t sampleRate_;
    std::vector<std::unique_ptr<float[]>> ring_;
    uint64_t writePosition_ = 0;
    uint64_t samplesSinceMarker_;
};

// The frame-marker test on one sample's colour, in single precision. Inline: the searches
// call it for every sample.
inline bool isFrameMarker(float r, float g, float b) {
    return r < -0.5f && g < -0.5f && b < -0.5f && std::fabs(g - r) < 0.01f &&
           std::fabs(b - r) < 0.01f;
}

// Finds the last marker of frame and the latest marker more than kMarkerSpacing samples
// before it: the frame between them is [first, last). Frames with fewer than five channels,
// or too long for 32-bit indices, hold no markers.
bool findFrameMarkers(const SampleFrame& frame, int32_t& first, int32_t& last);

}  // namespace qv::glowscope
