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
#include "polyline_sampler.h"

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
                    bool lastLine, const LaserSample& from, Out& out, std::size_t before);
    // The frame of lines after `start`, before the soft edge, into out (empty at the start).
    void appendLines(const std::vector<LaserPolyline>& lines, const LaserSample& start,
                     std::vector<LaserSample>& out);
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

    PolylineSampler sampler;
    // The moves and holds of a line on their way into the frame.
    std::vector<LaserSample> pendingScratch;
};
