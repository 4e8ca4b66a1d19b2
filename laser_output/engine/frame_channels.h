// Part of a frame as the writer reads it: each output field of its samples in a row of its
// own, so that samples are made with a few plain stores and leave with bulk copies. Fields
// no channel shows (cyan, corner data, step factor) are kept only for the last sample, which
// the next line of the frame starts from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/laser_sample.h"
#include "laser_output/engine/sample_tally.h"

namespace qv::laser {

class FrameChannels {
  public:
    std::size_t size() const { return made.size(); }
    bool empty() const { return made.empty(); }
    void clear() { made.restart(); }
    const LaserSample& back() const { return made.back(); }

    const float* x() const { return xs.data(); }
    const float* y() const { return ys.data(); }
    const float* r() const { return rs.data(); }
    const float* g() const { return gs.data(); }
    const float* b() const { return bs.data(); }
    const float* yellow() const { return yellows.data(); }
    const float* brush() const { return brushes.data(); }
    const int32_t* dgcLevel() const { return levels.data(); }

    void reserveMore(std::size_t extra) {
        const std::size_t count = made.size();
        if (xs.size() - count < extra)
            grow(std::max(count + extra, 2 * xs.size()));
    }

    void push_back(const LaserSample& s) {
        put(s.x, s.y, s.dgcLevel, s.color);
        made.push_back(s);
    }

    void emplace_back(float x, float y, int32_t level, const LaserColor& c, int32_t hold,
                      double factor) {
        put(x, y, level, c);
        made.push_back(LaserSample(x, y, level, c, hold, factor));
    }

    // Samples along a segment from a: at fractions fraction(0..n-1) of the way (dx, dy) and,
    // when interpolating, of the colour change dc. Each fraction goes straight into every
    // channel in one loop, so that the stores run while the divisions behind the next
    // fractions are under way.
    template <class Fraction>
    void appendAlong(const LaserSample& a, float dx, float dy, const LaserColor& dc,
                     bool interpolate, std::size_t n, Fraction fraction) {
        if (n == 0)
            return;
        reserveMore(n);
        const std::size_t count = made.size();
        if (interpolate) {
            samplesAlong(xs.data() + count, ys.data() + count, rs.data() + count, gs.data() + count,
                         bs.data() + count, yellows.data() + count, brushes.data() + count,
                         levels.data() + count, a, dx, dy, dc, n, fraction);
        } else {
            positionsAlong(xs.data() + count, ys.data() + count, levels.data() + count, a, dx, dy,
                           n, fraction);
            const LaserColor& c = a.color;
            std::fill_n(rs.data() + count, n, c.r);
            std::fill_n(gs.data() + count, n, c.g);
            std::fill_n(bs.data() + count, n, c.b);
            std::fill_n(yellows.data() + count, n, c.yellow);
            std::fill_n(brushes.data() + count, n, c.brush);
        }
        made.appendAlong(a, dx, dy, dc, interpolate, n, fraction);
    }

    // n copies of s, each standing for one output sample.
    void appendCopies(const LaserSample& s, std::size_t n) {
        if (n == 0)
            return;
        reserveMore(n);
        const std::size_t at = made.size();
        copiesOf(s, n, xs.data() + at, ys.data() + at, rs.data() + at, gs.data() + at,
                 bs.data() + at, yellows.data() + at, brushes.data() + at, levels.data() + at);
        made.appendCopies(s, n);
    }

    // Samples that each stand for one output sample.
    void appendRun(std::span<const LaserSample> samples) {
        if (samples.empty())
            return;
        const std::size_t n = samples.size();
        reserveMore(n);
        const LaserSample* const s = samples.data();
        // Plain indexed stores: no room check per sample.
        for (std::size_t i = 0, o = made.size(); i < n; ++i, ++o) {
            xs[o] = s[i].x;
            ys[o] = s[i].y;
            rs[o] = s[i].color.r;
            gs[o] = s[i].color.g;
            bs[o] = s[i].color.b;
            yellows[o] = s[i].color.yellow;
            brushes[o] = s[i].color.brush;
            levels[o] = s[i].dgcLevel;
        }
        made.appendRun(samples);
    }

    // Scales the colour of sample i as LaserColor::scale does.
    void scaleColor(std::size_t i, float f) {
        rs[i] = scaledValue(rs[i], f);
        gs[i] = scaledValue(gs[i], f);
        bs[i] = scaledValue(bs[i], f);
        yellows[i] = scaledValue(yellows[i], f);
        made.scaleColor(i, f);
    }

    // The rows a step over the whole frame rewrites in place, each of size() values.
    struct Rows {
        float* x;
        float* y;
        float* r;
        float* g;
        float* b;
        float* yellow;
        float* brush;
    };
    Rows rows() {
        return {xs.data(), ys.data(),      rs.data(),     gs.data(),
                bs.data(), yellows.data(), brushes.data()};
    }

    // Sample i as the channels show it, with the whole-frame steps applied: the fields no
    // channel shows are left at their defaults.
    LaserSample shown(std::size_t i) const {
        return LaserSample(xs[i], ys[i], levels[i],
                           LaserColor{rs[i], gs[i], bs[i], yellows[i], 0.0f, brushes[i]}, 1, 1.0);
    }

    void assign(std::span<const LaserSample> samples) {
        clear();
        appendRun(samples);
        if (samples.empty())
            made = SampleTally();
    }

  private:
    // Operands in alongSample's order, so that even NaNs come out the same. The rows never
    // overlap, which the loops need to be told to run several samples per instruction; the
    // sample's values are taken first, as the stores could otherwise change them.
    template <class Fraction>
    static void samplesAlong(float* __restrict x, float* __restrict y, float* __restrict r,
                             float* __restrict g, float* __restrict b, float* __restrict yellow,
                             float* __restrict brush, int32_t* __restrict level,
                             const LaserSample& a, float dx, float dy, const LaserColor& dc,
                             std::size_t n, Fraction fraction) {
        const float ax = a.x;
        const float ay = a.y;
        const int32_t al = a.dgcLevel;
        const LaserColor c = a.color;
        const LaserColor d = dc;
        for (std::size_t i = 0; i < n; ++i) {
            const float h = fraction(i);
            x[i] = ax + h * dx;
            y[i] = ay + h * dy;
            r[i] = d.r * h + c.r;
            g[i] = d.g * h + c.g;
            b[i] = d.b * h + c.b;
            yellow[i] = d.yellow * h + c.yellow;
            brush[i] = d.brush * h + c.brush;
            level[i] = al;
        }
    }
    template <class Fraction>
    static void positionsAlong(float* __restrict x, float* __restrict y, int32_t* __restrict level,
                               const LaserSample& a, float dx, float dy, std::size_t n,
                               Fraction fraction) {
        const float ax = a.x;
        const float ay = a.y;
        const int32_t al = a.dgcLevel;
        for (std::size_t i = 0; i < n; ++i) {
            const float h = fraction(i);
            x[i] = ax + h * dx;
            y[i] = ay + h * dy;
            level[i] = al;
        }
    }

    // A hold is a few dozen copies: one loop over all rows, not a loop per row with its own
    // start and end.
    static void copiesOf(const LaserSample& s, std::size_t n, float* __restrict x,
                         float* __restrict y, float* __restrict r, float* __restrict g,
                         float* __restrict b, float* __restrict yellow, float* __restrict brush,
                         int32_t* __restrict level) {
        const LaserSample c = s;
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = c.x;
            y[i] = c.y;
            r[i] = c.color.r;
            g[i] = c.color.g;
            b[i] = c.color.b;
            yellow[i] = c.color.yellow;
            brush[i] = c.color.brush;
            level[i] = c.dgcLevel;
        }
    }

    void put(float x, float y, int32_t level, const LaserColor& c) {
        const std::size_t count = made.size();
        if (count == xs.size())
            grow(std::max<std::size_t>(64, 2 * count));
        xs[count] = x;
        ys[count] = y;
        rs[count] = c.r;
        gs[count] = c.g;
        bs[count] = c.b;
        yellows[count] = c.yellow;
        brushes[count] = c.brush;
        levels[count] = level;
    }

    void grow(std::size_t capacity) {
        for (std::vector<float>* v : {&xs, &ys, &rs, &gs, &bs, &yellows, &brushes})
            v->resize(capacity);
        levels.resize(capacity);
    }

    std::vector<float> xs, ys, rs, gs, bs, yellows, brushes;
    std::vector<int32_t> levels;
    // The count of samples and the last one in full.
    SampleTally made;
};

// Grows v geometrically so that extra more elements fit.
template <class T>
void reserveFor(std::vector<T>& v, std::size_t extra) {
    if (v.capacity() - v.size() < extra)
        v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

// The sampler's writes into a whole frame, as FrameChannels takes them for a streamed part.
inline void appendRun(std::vector<LaserSample>& out, std::span<const LaserSample> samples) {
    const std::size_t first = out.size();
    out.insert(out.end(), samples.begin(), samples.end());
    for (std::size_t q = first; q < out.size(); ++q)
        out[q].holdCount = 1;
}
inline void appendCopies(std::vector<LaserSample>& out, const LaserSample& s, std::size_t n) {
    LaserSample copy = s;
    copy.holdCount = 1;
    reserveFor(out, n);
    // One by one: a bulk insert rebuilt its copy of the sample on the stack for every
    // element and then read it back whole, which stalled each store.
    for (std::size_t q = 0; q < n; ++q)
        out.push_back(copy);
}
inline void scaleColor(std::vector<LaserSample>& out, std::size_t i, float f) {
    out[i].color.scale(f);
}
template <class Fraction>
void appendAlong(std::vector<LaserSample>& out, const LaserSample& a, float dx, float dy,
                 const LaserColor& dc, bool interpolate, std::size_t n, Fraction fraction) {
    // Built in place: a pushed copy would go through the stack and stall each store.
    for (std::size_t i = 0; i < n; ++i) {
        const float h = fraction(i);
        out.emplace_back(a.x + h * dx, a.y + h * dy, a.dgcLevel,
                         alongColor(a.color, dc, interpolate, h), 1, a.stepFactor);
    }
}

}  // namespace qv::laser
