// The frame builder: makes a frame of laser samples from polylines, with the blanked moves
// between them, the frame marker, the blanking holds and DGC changes, the soft edge and the
// frame-rate padding. A frame is made at once when a whole-frame step needs it (padding, grid
// warp, colour conversion); otherwise one line at a time while it plays, each line's samples
// written out while they are still in the cache. Either way it is made with the settings it
// started with, whatever later cooks set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "color_calibration.h"
#include "frame_channels.h"
#include "grid_warp_map.h"
#include "laser_color.h"
#include "laser_parameters.h"
#include "laser_polyline.h"
#include "laser_sample.h"
#include "polyline_sampler.h"

namespace qv::laser {

class FrameBuilder {
  public:
    // The settings the next frame is made with; calibration (may be null when colour
    // conversion is off) must outlive the frame.
    void setSettings(const LaserParameters& p, const ColorCalibration* calibration);

    // Drops the frame being played.
    void clear();
    // Makes a frame at once: the soft edge, then the warp (when given), then the padding.
    void makeWhole(const std::vector<LaserPolyline>& lines, GridWarpMap* warp);
    // The frame of lines, as makeWhole does before its whole-frame steps.
    void buildFrame(const std::vector<LaserPolyline>& lines);
    // Starts a frame made one line at a time, with its first part.
    void startStreamed(std::vector<LaserPolyline> lines);
    // Makes the next part of a frame made line by line into played(); false at its end.
    bool nextPart();
    // Plays a frame made line by line again from its start.
    void restart();
    bool streaming() const { return isStreaming; }

    // Copies of the first sample before a frame and of the last after it that make it last
    // 1 / padFps seconds.
    struct Padding {
        std::size_t before = 0;
        std::size_t after = 0;
        LaserSample head;
        LaserSample tail;
    };

    // What the writer plays out: the whole frame between its padding, or the current part of
    // a frame made line by line, which starts playedOffset() samples into the frame.
    const FrameChannels& played() const { return playing; }
    const Padding& playedPadding() const { return framePadding; }
    std::size_t playedSize() const {
        return framePadding.before + playing.size() + framePadding.after;
    }
    std::size_t playedOffset() const { return frameOffset; }
    // The whole frame being played out, also while it is made one line at a time.
    std::vector<LaserSample> currentFrame();
    // Set once a frame has been made to its end; while one is made line by line, the last
    // sample of the frame before it.
    const LaserSample& lastFrameSample() const { return lastSample; }

    static int32_t polylineDgcLevel(const LaserPolyline& line);
    LaserColor blankedColor(const LaserColor& c) const;
    LaserColor litColor(const LaserColor& c) const;
    LaserColor softEdge(const LaserColor& c, float x, float y) const;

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
    // Where a frame made line by line has got to.
    struct Progress {
        std::vector<LaserPolyline> lines;
        // The last sample of the frame before, where the first move starts.
        LaserSample start;
        std::size_t nextLine = 0;
        // Whether a line has drawn anything yet, so the marker is out.
        bool drawing = false;
        // The frame's last sample so far, before the soft edge.
        LaserSample last;
    };
    int32_t msToSamples(double ms) const;
    BlankingHolds blankingHolds() const;
    // Upper bound on the samples of one frame, so absurd settings cannot exhaust memory.
    std::size_t frameLimit() const;
    // The frame of lines after the last one, into frame.
    void buildWholeFrame(const std::vector<LaserPolyline>& lines);
    // The frame of lines after `start`, before the soft edge, into out (empty at the start).
    void appendLines(const std::vector<LaserPolyline>& lines, const LaserSample& start,
                     std::vector<LaserSample>& out);
    // Appends one line's part of a frame to out: the move from `from`, the marker for the
    // first line, the blanking holds and the drawn samples. `before` samples of the frame
    // come before out[0]. False, with nothing appended, when the line draws nothing.
    // Out is a whole frame (std::vector<LaserSample>) or a streamed part (FrameChannels).
    template <class Out>
    bool appendLine(const LaserPolyline& line, const BlankingHolds& holds, bool firstLine,
                    bool lastLine, const LaserSample& from, Out& out, std::size_t before);
    template <class Out>
    void appendDgcChange(const LaserSample& from, const LaserSample& to, Out& out) const;
    bool softEdgeActive() const;
    void applySoftEdge(std::span<LaserSample> samples) const;
    void applySoftEdge(FrameChannels& samples) const;
    Padding padding() const;

    LaserParameters params;
    PolylineSampler sampler;
    LaserSample lastSample;
    // The frame when it is made at once; empty while one is made line by line.
    std::vector<LaserSample> frame;
    FrameChannels playing;
    // The padding of a frame made at once, which only the played frame holds.
    Padding framePadding;
    std::size_t frameOffset = 0;
    bool isStreaming = false;
    Progress progress;
    // The moves and holds of a line on their way into the frame.
    std::vector<LaserSample> pendingScratch;
};

}  // namespace qv::laser
