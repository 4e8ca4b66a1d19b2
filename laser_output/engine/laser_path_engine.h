// The laser path engine: turns SOP polygons into frames of laser samples and streams them
// into the output channels across cooks. Its frame, read position and delay lines persist
// between cooks so frames span time slices seamlessly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "color_calibration.h"
#include "delay_lines.h"
#include "frame_channels.h"
#include "geometry_source.h"
#include "grid_warp_map.h"
#include "laser_color.h"
#include "laser_parameters.h"
#include "laser_polyline.h"
#include "laser_sample.h"

class LaserPathEngine {
  public:
    // Output channel name to the host's buffer of this slice.
    using ChannelMap = std::map<std::string, float*>;

    LaserPathEngine();

    // The cook's calls, in the order it makes them.
    void setParameters(const LaserParameters& p);
    // The warp grid of this cook, when a warp texture is named and the warp is on.
    void offerGridWarp(const WarpGrid& grid) { gridWarp.offer(grid); }
    bool hasError() const { return !setupError.empty(); }
    std::string errorText() const { return setupError; }
    // False, with nothing written, when x, y, r, g or b is missing from the map. A frame that
    // starts in this slice is made of the source's geometry (none when it is null).
    bool writeChannels(const ChannelMap& channels, int32_t numSamples, GeometrySource* source);

    // Frame build.
    void buildFrame(const std::vector<LaserPolyline>& lines);
    int32_t polylineDgcLevel(const LaserPolyline& line) const;
    void dgcChangeMove(const LaserSample& from, const LaserSample& to);

    // Polyline sampler.
    std::vector<LaserSample> sampleLine(const LaserPolyline& line, int32_t level) const;
    std::vector<LaserSample> pointSamples(const LaserPolyline& line, int32_t level) const;
    int32_t cornerHoldSamples(float angle, const LaserPoint& point) const;
    static float curveLookup(const std::vector<float>& curve, float t);
    std::vector<LaserSample> resampleAtCorners(const std::vector<LaserSample>& samples,
                                               double step) const;
    void arcSample(std::span<const LaserSample> run, double step, bool withEnds,
                   std::vector<LaserSample>& out) const;
    void addClosedOverlap(std::vector<LaserSample>& path, double step, double overlap) const;
    void expandHolds(std::span<const LaserSample> samples, std::vector<LaserSample>& out) const;

    LaserColor blankedColor(const LaserColor& c) const;
    LaserColor litColor(const LaserColor& c) const;
    LaserColor softEdge(const LaserColor& c, float x, float y) const;

    // Milliseconds to whole samples at the output rate, saturated to a sane bound.
    int32_t msToSamples(double ms) const;

    const LaserParameters& parameters() const { return params; }
    // The whole frame being played out, also while it is made one line at a time.
    std::vector<LaserSample> currentFrame();
    // Set once a frame has been made to its end; while one is made line by line, the last
    // sample of the frame before it.
    const LaserSample& lastFrameSample() const { return lastSample; }
    const GridWarpMap& gridWarpMap() const { return gridWarp; }

  private:
    // Blanking hold lengths in samples, the same for every line of a frame.
    struct BlankingHolds {
        int32_t preOff = 0;
        int32_t postOff = 0;
        int32_t preOn = 0;
        int32_t postOn = 0;
        // After the frame's last line only.
        int32_t extra = 0;
    };

    // What the samples of a frame made one line at a time depend on, taken when it begins,
    // so that it comes out as if it had been made at once whatever later cooks set.
    struct FramePlan {
        std::vector<LaserPolyline> lines;
        LaserParameters params;
        // The last sample of the frame before, where the first move starts.
        LaserSample start;
        std::size_t nextLine = 0;
        // Whether a line has drawn anything yet, so the marker is out.
        bool drawing = false;
        // The frame's last sample so far, before the soft edge.
        LaserSample last;
    };

    BlankingHolds blankingHolds() const;
    // buildFrame, leaving what the writer plays alone.
    void buildWholeFrame(const std::vector<LaserPolyline>& lines);
    // Appends one line's part of a frame to out: the move from `from`, the marker for the
    // first line, the blanking holds and the drawn samples. `before` samples of the frame
    // come before out[0]. False, with nothing appended, when the line draws nothing.
    // Out is a whole frame (std::vector<LaserSample>) or a streamed part (FrameChannels).
    template <class Out>
    bool appendLine(const LaserPolyline& line, const BlankingHolds& holds, bool firstLine,
                    bool lastLine, const LaserSample& from, Out& out, std::size_t before) const;
    // The frame of lines after `start`, before the soft edge, into out (empty at the start).
    void appendLines(const std::vector<LaserPolyline>& lines, const LaserSample& start,
                     std::vector<LaserSample>& out) const;
    template <class Out>
    void appendDgcChange(const LaserSample& from, const LaserSample& to, Out& out) const;
    void applySoftEdge(std::span<LaserSample> samples) const;
    void applySoftEdge(FrameChannels& samples) const;
    bool softEdgeActive() const;

    // A frame that needs no whole-frame step (padding, grid warp, colour conversion) is made
    // one line at a time while it plays: each line's samples are written out while they are
    // still in the cache, instead of the whole frame going through memory and back.
    bool canStreamFrame() const;
    void startFrame(std::vector<LaserPolyline> lines);
    // Makes the frame's next line that draws anything into `frame`; false at its end.
    bool nextFramePart();
    void restartFrame();

    // The resampled path of a polyline before its holds are expanded, in scratch storage.
    const std::vector<LaserSample>& samplePath(const LaserPolyline& line, int32_t level) const;
    // Makes what a line's drawn samples come from (its points, or for a closed line its path)
    // in scratch storage; returns the path's first sample, or null when it draws nothing.
    const LaserSample* prepareDrawn(const LaserPolyline& line, int32_t level) const;
    // Appends the prepared line's drawn samples: expandHolds of its path.
    template <class Out>
    void appendDrawn(const LaserPolyline& line, Out& out) const;
    // arcSample, where `pathSize` samples of the path bound the new ones instead of out's size.
    template <class Out>
    void arcSampleCounted(std::span<const LaserSample> run, double step, bool withEnds, Out& out,
                          std::size_t pathSize) const;
    // The first output sample that expandHolds makes of s.
    LaserSample firstHoldCopy(const LaserSample& s) const;
    // What expandHolds needs of the settings: the full-power copies at the start and the end
    // of a corner hold, and the most samples one frame may hold.
    struct HoldWindow {
        int32_t pre = 0;
        int32_t post = 0;
        int64_t limit = 0;
    };
    HoldWindow holdWindow() const;
    // expandHolds, where `counted` samples of the frame come before out's end.
    template <class Out>
    void expandHoldsCounted(std::span<const LaserSample> samples, Out& out, std::size_t counted,
                            const HoldWindow& window) const;
    void pointSamplesInto(const LaserPolyline& line, int32_t level,
                          std::vector<LaserSample>& result) const;
    void resampleAtCornersInto(const std::vector<LaserSample>& samples, double step,
                               std::vector<LaserSample>& result) const;
    void makeFrame(GeometrySource* source);
    // Copies of the first sample before a frame and of the last after it that make it last
    // 1 / padFps seconds.
    struct Padding {
        std::size_t before = 0;
        std::size_t after = 0;
        LaserSample head;
        LaserSample tail;
    };
    Padding padding() const;
    // Upper bound on the samples of one frame, so absurd settings cannot exhaust memory.
    std::size_t frameLimit() const;

    LaserParameters params;
    ColorCalibration calibration;
    std::string setupError;
    GridWarpMap gridWarp;
    LaserSample lastSample;
    // The frame when it is made at once; empty while one is made line by line.
    std::vector<LaserSample> frame;
    // What the writer plays out: the whole frame, or while it is made line by line, the
    // current line's part, which starts frameOffset samples into the frame.
    FrameChannels played;
    // The padding of a frame made at once, which only the played frame holds.
    Padding framePadding;
    std::size_t frameOffset = 0;
    uint32_t readIndex = 0;
    bool streaming = false;
    FramePlan plan;
    DelayLines delays;

    // Working storage reused from frame to frame, so a steady stream does not allocate.
    mutable std::vector<double> arcLengths;
    mutable std::vector<LaserSample> pointScratch;
    mutable std::vector<LaserSample> pathScratch;
    mutable std::vector<LaserSample> holdScratch;
    mutable std::vector<LaserSample> pendingScratch;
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
inline void appendAlong(std::vector<LaserSample>& out, const LaserSample& a, float dx, float dy,
                        const LaserColor& dc, bool interpolate, std::span<const float> hs) {
    // Built in place: a pushed copy would go through the stack and stall each store.
    for (const float h : hs) {
        out.emplace_back(a.x + h * dx, a.y + h * dy, a.dgcLevel,
                         alongColor(a.color, dc, interpolate, h), 1, a.stepFactor);
    }
}
