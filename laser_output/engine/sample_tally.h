// Counts the samples a frame's making appends, keeping only the last of them: the frame's
// length, which frame-rate padding needs before the frame plays, without storing the frame.
// It takes the same calls as a frame or a part (FrameChannels) does.
#pragma once

#include <cstddef>
#include <span>

#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/laser_sample.h"

namespace qv::laser {

class SampleTally {
  public:
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const LaserSample& back() const { return last; }

    void push_back(const LaserSample& s) {
        ++count;
        last = s;
    }

    void appendAlong(const LaserSample& a, float dx, float dy, const LaserColor& dc,
                     bool interpolate, std::span<const float> hs) {
        if (hs.empty())
            return;
        count += hs.size();
        last = alongSample(a, dx, dy, dc, interpolate, hs.back());
    }

    void appendCopies(const LaserSample& s, std::size_t n) {
        if (n == 0)
            return;
        count += n;
        last = s;
        last.holdCount = 1;
    }

    void appendRun(std::span<const LaserSample> samples) {
        if (samples.empty())
            return;
        count += samples.size();
        last = samples.back();
        last.holdCount = 1;
    }

    void scaleColor(std::size_t i, float f) {
        if (i + 1 == count)
            last.color.scale(f);
    }

  private:
    std::size_t count = 0;
    LaserSample last;
};

inline void reserveFor(SampleTally&, std::size_t) {}
inline void appendRun(SampleTally& out, std::span<const LaserSample> samples) {
    out.appendRun(samples);
}
inline void appendCopies(SampleTally& out, const LaserSample& s, std::size_t n) {
    out.appendCopies(s, n);
}
inline void scaleColor(SampleTally& out, std::size_t i, float f) {
    out.scaleColor(i, f);
}
inline void appendAlong(SampleTally& out, const LaserSample& a, float dx, float dy,
                        const LaserColor& dc, bool interpolate, std::span<const float> hs) {
    out.appendAlong(a, dx, dy, dc, interpolate, hs);
}

}  // namespace qv::laser
