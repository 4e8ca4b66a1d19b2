// The frame builder: makes a frame of laser samples from polylines, with the blanked moves
// between them, the frame marker, the blanking holds and DGC changes, the soft edge, the grid
// warp and the frame-rate padding. A frame is made in parts of bounded size while it plays,
// each part's samples written out while they are still in the cache; padding, which needs the
// frame's length before it plays, first counts the frame without keeping it. It can also be
// made at once, which is what currentFrame shows. Either way it is made with the settings,
// colour calibration and warp grid it started with, whatever later cooks set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "laser_output/color/color_calibration.h"
#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/grid_warp_map.h"
#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/laser_parameters.h"
#include "laser_output/engine/laser_polyline.h"
#include "laser_output/engine/laser_sample.h"
#include "laser_output/engine/polyline_sampler.h"
#include "laser_output/engine/soft_edge.h"

namespace qv::laser {

class FrameBuilder {
  public:
    // The settings the next frame is made with; the calibration (may be null when colour
    // conversion is off) is copied, so a frame keeps the one it started with.
    void setSettings(const LaserParameters& p, const ColorCalibration* calibration);

    // Drops the frame being played.
    void clear();
    // Makes a frame at once: the soft edge, then the warp (when given), then the padding.
    void makeWhole(const std::vector<LaserPolyline>& lines, const GridWarpMap* warp);
    // The frame of lines, as makeWhole does before its whole-frame steps.
    void buildFrame(const std::vector<LaserPolyline>& lines);
    // Where the next frame's lines go before makeWhole or startStreamed, once clear() has
    // ended the frame before: its lines, whose storage they reuse.
    std::vector<LaserPolyline>& frameLines() { return polylines; }
    // Starts a frame of frameLines() made in parts while it plays, with its first part; each
    // part is warped by warp when given, which must stay unchanged while the frame plays.
    // sameLines: frameLines() holds what it held for the frame before.
    void startStreamed(const GridWarpMap* warp, bool sameLines);
    // Makes the next part of a frame made in parts into played(); false at its end.
    bool nextPart();
    // The samples the writer still needs in its slice, which bound the next part made: a cook
    // makes little more of a long frame than it plays.
    void wantSamples(std::size_t n) { wanted = n; }
    // Plays a frame made in parts again from its start; one made in a single part is kept.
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
    // a frame made in parts between the padding it holds (before the first part, after the
    // last), which starts playedOffset() samples into the padded frame.
    const FrameChannels& played() const { return playing; }
    const Padding& playedPadding() const { return partPadding; }
    std::size_t playedSize() const {
        return partPadding.before + playing.size() + partPadding.after;
    }
    std::size_t playedOffset() const {
        return frameOffset == 0 ? 0 : framePadding.before + frameOffset;
    }
    // The whole frame being played out, also while it is made in parts.
    std::vector<LaserSample> currentFrame();
    // Set once a frame has been made to its end; while one is made in parts, the last
    // sample of the frame before it.
    const LaserSample& lastFrameSample() const { return lastSample; }

    static int32_t polylineDgcLevel(const LaserPolyline& line);
    LaserColor blankedColor(const LaserColor& c) const;
    LaserColor litColor(const LaserColor& c) const;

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
    // Where the making of a frame's lines has got to.
    struct Progress {
        const std::vector<LaserPolyline>* lines = nullptr;
        // The last sample of the frame before, where the first move starts.
        LaserSample start;
        std::size_t nextLine = 0;
        // Whether a line has drawn anything yet, so the marker is out.
        bool drawing = false;
        // The frame's last sample so far, before the soft edge.
        LaserSample last;
        // A line whose drawn samples are not all made yet, and its DGC level.
        bool inLine = false;
        int32_t level = 1;
        bool done = false;
        // A frame made to its end in its first part, which replays need not make again.
        bool kept = false;
    };
    // Samples one part of a frame made while it plays holds, give or take one hold or one
    // line's holds: the bound on the work of a cook that starts or plays on a frame.
    static constexpr std::size_t kPartSamples = 2048;
    // The fewest samples a part wanted by the writer holds, so that a slice's last few
    // samples do not cost a part each.
    static constexpr std::size_t kFewestPartSamples = 256;

    int32_t msToSamples(double ms) const;
    BlankingHolds blankingHolds() const;
    // Upper bound on the samples of one frame, so absurd settings cannot exhaust memory.
    std::size_t frameLimit() const;
    // The frame of lines after the last one, into frame.
    void buildWholeFrame(const std::vector<LaserPolyline>& lines);
    // Makes the lines from where `at` stands into out, `before` samples of the frame before
    // out's end, until out holds `budget` more or the frame ends; true at its end.
    template <class Out>
    bool makeLines(Progress& at, Out& out, std::size_t before, std::size_t budget);
    // Starts a line: the move from `from`, the marker for the first line and the blanking
    // holds before its drawn samples, which the sampler then makes. False, with nothing
    // appended, when the line draws nothing. Out is a whole frame (std::vector<LaserSample>)
    // or a part (FrameChannels).
    template <class Out>
    bool beginLine(const LaserPolyline& line, const BlankingHolds& holds, bool firstLine,
                   const LaserSample& from, Out& out, std::size_t before);
    // The blanking holds after a line's drawn samples.
    template <class Out>
    void endLine(const BlankingHolds& holds, bool lastLine, int32_t level, Out& out,
                 std::size_t before);
    // Whether frameLines() make at least n samples, known without counting them: a line
    // without attributes has a corner at every point, so each of its points is a sample of its
    // path, which shows at least once (or the frame stops at its limit, past n).
    bool surelyReaches(std::size_t n) const;
    // Makes the first part of the streamed frame.
    void playFromStart();
    // The samples the next part holds: the first part of a frame that follows a long one only
    // as many as the writer still wants in the cook that starts it (at least
    // kFewestPartSamples); any other as many as a part may hold, so that a short frame is made
    // whole in its first part and kept for its replays.
    std::size_t partBudget() const;
    // The soft edge and the warp on the part just made.
    void finishPart();
    // The padding the part being played holds.
    void updatePartPadding();
    template <class Out>
    void appendDgcChange(const LaserSample& from, const LaserSample& to, Out& out) const;
    // The padding of the frame made at once.
    Padding padding() const;
    // The samples a padded frame lasts; 0 without padding.
    std::size_t paddedLength() const;
    // The padding's counts for a frame of `size` samples.
    Padding paddingCounts(std::size_t size) const;

    LaserParameters params;
    SoftEdge edge;
    // The calibration of the frame being made, when colour conversion is on.
    ColorCalibration frameCalibration;
    PolylineSampler sampler;
    LaserSample lastSample;
    // The frame when it is made at once; empty while one is made in parts.
    std::vector<LaserSample> frame;
    FrameChannels playing;
    // The padding of the frame, and the part of it the part being played holds.
    Padding framePadding;
    Padding partPadding;
    std::size_t frameOffset = 0;
    bool isStreaming = false;
    // The samples the writer still wants in its slice, and the length of the last frame made
    // to its end: a frame that follows one longer than a part is likely long too.
    std::size_t wanted = kPartSamples;
    std::size_t lastFrameSize = 0;
    // The warp of the frame made in parts, if any.
    const GridWarpMap* frameWarp = nullptr;
    // The last sample of the parts made so far, as shown.
    LaserSample lastShown;
    // Whether the lines the sampler started since they were last read still hold what they
    // held then, so that it may start them again without a first pass over their points.
    bool linesScanned = false;
    std::vector<LaserPolyline> polylines;
    Progress progress;
    // The moves and holds of a line on their way into the frame.
    std::vector<LaserSample> pendingScratch;
};

}  // namespace qv::laser
