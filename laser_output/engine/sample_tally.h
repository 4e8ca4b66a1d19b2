// Counts the samples a frame's making appends, keeping only the last of them in full: alone, it
// gives the frame's length, which frame-rate padding needs before the frame plays, without
// storing the frame; a part of a frame (FrameChannels) keeps its count and last sample in one.
#pragma once

#include <cstddef>
#include <span>

#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/laser_sample.h"

namespace qv::laser {

// The colour at fraction h of the change dc from c, as the resampler makes it.
inline LaserColor alongColor(const LaserColor& c, const LaserColor& dc, bool interpolate, float h) {
    return interpolate
               ? LaserColor{dc.r * h + c.r,           dc.g * h + c.g,       dc.b * h + c.b,
                            dc.yellow * h + c.yellow, dc.cyan * h + c.cyan, dc.brush * h + c.brush}
               : c;
}

// The sample at fraction h along a segment from a.
inline LaserSample alongSample(const LaserSample& a, float dx, float dy, const LaserColor& dc,
                               bool interpolate, float h) {
    return LaserSample(a.x + h * dx, a.y + h * dy, a.dgcLevel,
                       alongColor(a.color, dc, interpolate, h), 1, a.stepFactor);
}

class SampleTally {
  public:
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const LaserSample& back() const { return last; }

    void reserveMore(std::size_t) {}
    // Counts from 0 again, keeping the last sample: the next part of a frame starts from it.
    void restart() { count = 0; }

    void push_back(const LaserSample& s) {
        ++count;
        last = s;
    }

    template <class Fraction>
    void appendAlong(const LaserSample& a, float dx, float dy, const LaserColor& dc,
                     bool interpolate, std::size_t n, Fraction fraction) {
        if (n == 0)
            return;
        count += n;
        last = alongSample(a, dx, dy, dc, interpolate, fraction(n - 1));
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

// The sampler's writes into a sink with members for them: a part (FrameChannels) or a count
// (SampleTally).
template <class Sink>
concept SampleSink = requires(Sink& s, std::size_t n) {
    s.reserveMore(n);
};

template <SampleSink Sink>
void reserveFor(Sink& out, std::size_t extra) {
    out.reserveMore(extra);
}
template <SampleSink Sink>
void appendRun(Sink& out, std::span<const LaserSample> samples) {
    out.appendRun(samples);
}
template <SampleSink Sink>
void appendCopies(Sink& out, const LaserSample& s, std::size_t n) {
    out.appendCopies(s, n);
}
template <SampleSink Sink>
void scaleColor(Sink& out, std::size_t i, float f) {
    out.scaleColor(i, f);
}
template <SampleSink Sink, class Fraction>
void appendAlong(Sink& out, const LaserSample& a, float dx, float dy, const LaserColor& dc,
                 bool interpolate, std::size_t n, Fraction fraction) {
    out.appendAlong(a, dx, dy, dc, interpolate, n, fraction);
}

}  // namespace qv::laser
