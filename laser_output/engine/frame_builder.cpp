/*
 * Turns polylines into the stream of laser samples for a frame: a blanked move to each line, holds
 * around switching the beam, the line itself, and padding up to a fixed frame length. makeLines
 * does the work for both modes and keeps its place in a Progress, so a frame can be built whole or
 * in parts of limited size. Streaming begins with startStreamed, after which nextPart replaces
 * what is played with the following part until the frame is done. lastSample carries the end of
 * one frame into the next, whose first move starts there.
 */
#include "laser_output/engine/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "laser_output/engine/sample_count.h"
#include "laser_output/engine/sample_tally.h"

namespace qv::laser {

namespace {

// The fixed extra blanking after a frame's last line: 0.05 ms, taken in single precision.
constexpr double kExtraBlankMs = static_cast<double>(0.05f);

}  // namespace

void FrameBuilder::setSettings(const LaserParameters& p, const ColorCalibration* calibration) {
    params = p;
    edge = SoftEdge(p);
    // The engine sets its calibration up afresh whenever a cook changes the colour settings.
    if (p.colorConversion && calibration) {
        // The calibration passed in may already be this builder's own copy, which then needs no
        // copying.
        if (calibration != &frameCalibration)
            frameCalibration = *calibration;
        calibration = &frameCalibration;
    }
    sampler.setSettings(p, calibration);
}

int32_t FrameBuilder::msToSamples(double ms) const {
    return msToSampleCount(ms, params.outputRate);
}

// lastSample is left as it is, so the next frame still moves from where the previous one ended.
void FrameBuilder::clear() {
    frame.clear();
    playing.clear();
    framePadding = {};
    partPadding = {};
    frameOffset = 0;
    isStreaming = false;
    frameWarp = nullptr;
    progress = Progress{};
}

// The order matters: padding is taken after the soft edge and the warp, so that its repeated
// samples match the finished ends of the frame.
void FrameBuilder::makeWhole(const std::vector<LaserPolyline>& lines, const GridWarpMap* warp) {
    buildWholeFrame(lines);
    edge.apply(frame);
    if (warp)
        warp->warp(frame);
    // The writer writes the padding as fills; currentFrame adds it to its copy.
    framePadding = padding();
    partPadding = framePadding;
    playing.assign(frame);
}

// With debugBlanking on, blanked samples get a visible colour instead of black, and litColor gives
// the lit hold a different one, so the two can be told apart in the output.
LaserColor FrameBuilder::blankedColor(const LaserColor& c) const {
    if (params.debugBlanking)
        return {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return c.blacked();
}

LaserColor FrameBuilder::litColor(const LaserColor& c) const {
    if (params.debugBlanking)
        return {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    return c;
}

std::size_t FrameBuilder::frameLimit() const {
    return static_cast<std::size_t>(sampleCountLimit(params.outputRate));
}

// The first point's attribute decides for the whole line. Fractions are cut off and the result is
// kept within 1 to 16: 3.9 gives 3, 0.5 gives 1 and 40 gives 16.
int32_t FrameBuilder::polylineDgcLevel(const LaserPolyline& line) {
    if (line.points.empty() || !line.attributesOf(0).has(DgcAttribute))
        return 1;
    const double level =
        std::trunc(static_cast<double>(line.attributesOf(0).get(DgcAttribute, 1.0f)));
    return static_cast<int32_t>(std::clamp(level, 1.0, 16.0));
}

// Writes blanked copies at the old position with the old level, then at the new position with the
// new level, with no samples travelling between. Each copy has a hold count of 1 because the
// repetition is already written out.
template <class Out>
void FrameBuilder::appendDgcChange(const LaserSample& from, const LaserSample& to, Out& out) const {
    const int32_t pre = msToSamples(params.dgcPreDelay);
    const int32_t post = msToSamples(params.dgcPostDelay);
    LaserSample oldEnd = from;
    oldEnd.color = blankedColor(from.color);
    oldEnd.holdCount = 1;
    LaserSample newStart = to;
    newStart.color = blankedColor(to.color);
    newStart.holdCount = 1;
    if (pre > 0)
        appendCopies(out, oldEnd, static_cast<std::size_t>(pre));
    if (post > 0)
        appendCopies(out, newStart, static_cast<std::size_t>(post));
}

FrameBuilder::BlankingHolds FrameBuilder::blankingHolds() const {
    return {msToSamples(params.preBlankOff), msToSamples(params.postBlankOff),
            msToSamples(params.preBlankOn), msToSamples(params.postBlankOn),
            msToSamples(kExtraBlankMs)};
}

// Plays the samples as built, without the soft edge, warp and padding that makeWhole adds.
void FrameBuilder::buildFrame(const std::vector<LaserPolyline>& lines) {
    buildWholeFrame(lines);
    playing.assign(frame);
}

void FrameBuilder::buildWholeFrame(const std::vector<LaserPolyline>& lines) {
    linesScanned = false;
    Progress at;
    at.lines = &lines;
    at.start = lastSample;
    // With this budget the call runs to the end of the frame, so its result need not be checked.
    makeLines(at, frame, 0, SIZE_MAX);
    lastSample = frame.empty() ? LaserSample() : frame.back();
}

// Returns true once the frame is complete and false when the budget ran out; calling again with
// the same Progress carries on, even in the middle of a line. `before` is the number of samples in
// earlier parts, so that the frame limit counts the whole frame while the budget counts this call
// alone.
template <class Out>
bool FrameBuilder::makeLines(Progress& at, Out& out, std::size_t before, std::size_t budget) {
    const BlankingHolds holds = blankingHolds();
    const std::size_t limit = frameLimit();
    const std::size_t count = at.lines->size();
    const std::size_t first = out.size();
    while (true) {
        if (at.inLine) {
            const std::size_t made = out.size() - first;
            // The remaining budget stops at 0, as the move and holds before the line may already
            // have overshot it and the unsigned subtraction would wrap.
            if (!sampler.continueLine(out, budget - std::min(made, budget)))
                return false;
            endLine(holds, at.nextLine == count, at.level, out, before);
            at.last = out.back();
            at.inLine = false;
        }
        if (at.nextLine >= count)
            return true;
        // At the limit the remaining lines are dropped, and moving nextLine to the end makes the
        // frame count as finished.
        if (before + out.size() >= limit) {
            at.nextLine = count;
            return true;
        }
        if (out.size() - first >= budget)
            return false;
        const LaserPolyline& line = (*at.lines)[at.nextLine++];
        const LaserSample& from = at.drawing ? at.last : at.start;
        if (beginLine(line, holds, !at.drawing, from, out, before)) {
            at.drawing = true;
            at.inLine = true;
            at.level = polylineDgcLevel(line);
        }
    }
}

// Writes what precedes a line's own samples: the move or level change, the frame marker on the
// first line, then the blanked and lit holds. Returns false with nothing written when the sampler
// finds no start, and the next line then still counts as the first.
template <class Out>
bool FrameBuilder::beginLine(const LaserPolyline& line, const BlankingHolds& holds, bool firstLine,
                             const LaserSample& from, Out& out, std::size_t before) {
    const int32_t level = polylineDgcLevel(line);
    // The drawn samples go into the frame after the move and holds that lead to them, which
    // need the first of them.
    const LaserSample* const pathStart = sampler.startLine(line, level, linesScanned);
    linesScanned = true;
    if (!pathStart)
        return false;
    const LaserSample first = sampler.firstHoldCopy(*pathStart);

    if (from.dgcLevel != level) {
        appendDgcChange(from, first, out);
    } else {
        // The move's samples stand for one output sample each and go straight out; the frame's
        // limit bounds them as if nothing came before them.
        const LaserSample move[2] = {
            LaserSample(from.x, from.y, level, blankedColor(from.color), 1, from.stepFactor),
            LaserSample(first.x, first.y, level, blankedColor(first.color), 1, first.stepFactor)};
        sampler.arcSample(move, params.blankStepSize * from.stepFactor, false, out, 0);
    }
    std::vector<LaserSample>& pending = pendingScratch;
    pending.clear();
    // The marker carries only its own fields: a copied corner flag or power reduction would
    // let the hold expansion scale its -1 values.
    if (firstLine) {
        pending.emplace_back(first.x, first.y, level, first.color.makeFrameMarker(), 1,
                             first.stepFactor);
    }
    if (holds.preOff > 0) {
        pending.emplace_back(first.x, first.y, level, blankedColor(first.color), holds.preOff,
                             first.stepFactor);
    }
    if (holds.postOff > 0) {
        pending.emplace_back(first.x, first.y, level, litColor(first.color), holds.postOff,
                             first.stepFactor);
    }
    sampler.expandHolds(pending, out, before + out.size());
    return true;
}

// Must follow the line's samples, since it repeats the last one in `out`: first lit, then blanked.
template <class Out>
void FrameBuilder::endLine(const BlankingHolds& holds, bool lastLine, int32_t level, Out& out,
                           std::size_t before) {
    std::vector<LaserSample>& pending = pendingScratch;
    pending.clear();
    const LaserSample last = out.back();
    if (holds.preOn > 0) {
        pending.emplace_back(last.x, last.y, level, last.color, holds.preOn, last.stepFactor);
    }
    if (holds.postOn > 0) {
        // The extra lengthens an existing hold and never makes one: with postOn 10 and extra 2 the
        // last line holds 12 samples, but with postOn 0 it gets no blanked hold.
        const int32_t hold = holds.postOn + (lastLine ? holds.extra : 0);
        pending.emplace_back(last.x, last.y, level, blankedColor(last.color), hold,
                             last.stepFactor);
    }
    sampler.expandHolds(pending, out, before + out.size());
}

void FrameBuilder::startStreamed(const GridWarpMap* warp, bool sameLines) {
    if (!sameLines)
        linesScanned = false;
    isStreaming = true;
    frameWarp = warp;
    progress = Progress{};
    progress.lines = &polylines;
    progress.start = lastSample;
    framePadding = {};
    // The padding before the frame must be known before the first part plays, so the length is
    // counted in advance unless the points alone show that no padding is needed. Counting works on
    // a copy of the progress, which leaves the real one at the start.
    if (const std::size_t target = paddedLength(); target > 0 && !surelyReaches(target)) {
        // Counted only as far as the padded length: a longer frame is not padded. The line
        // the count ends in is then made without a second pass over its points.
        Progress counting = progress;
        SampleTally tally;
        sampler.countOnly(true);
        if (makeLines(counting, tally, 0, target))
            framePadding = paddingCounts(tally.size());
        sampler.countOnly(false);
    }
    playFromStart();
    if (framePadding.before > 0 || framePadding.after > 0) {
        // The frame is not empty, so neither is its first part.
        framePadding.head = playing.shown(0);
        framePadding.head.color.clearFrameMarker();
        // nextPart has already done this within playFromStart, but before the head sample was
        // known.
        updatePartPadding();
    }
}

// A cheap lower bound that relies on lines without attributes giving at least one sample per
// point. Lines with attributes add nothing to it, so false just means that the frame has to be
// counted.
bool FrameBuilder::surelyReaches(std::size_t n) const {
    std::size_t points = 0;
    for (const LaserPolyline& line : polylines) {
        if (line.attributes.empty())
            points += line.points.size();
    }
    return points >= n;
}

void FrameBuilder::restart() {
    // A frame made in one part is still whole in what is played.
    if (progress.kept) {
        frameOffset = 0;
        updatePartPadding();
        return;
    }
    // Kept over the reset because lastSample may by now be the end of this very frame; starting
    // from it would change the first move.
    const LaserSample start = progress.start;
    progress = Progress{};
    progress.lines = &polylines;
    progress.start = start;
    playFromStart();
}

void FrameBuilder::playFromStart() {
    frame.clear();
    playing.clear();
    frameOffset = 0;
    nextPart();
}

// An empty part returns early and leaves lastShown at the last sample of the part before, which
// nextPart needs for the padding's tail.
void FrameBuilder::finishPart() {
    if (playing.empty())
        return;
    edge.apply(playing);
    if (frameWarp)
        frameWarp->warp(playing);
    lastShown = playing.shown(playing.size() - 1);
}

// The leading padding belongs to the first part and the trailing padding to the last; a frame made
// in one part gets both.
void FrameBuilder::updatePartPadding() {
    partPadding = {};
    if (frameOffset == 0) {
        partPadding.before = framePadding.before;
        partPadding.head = framePadding.head;
    }
    if (progress.done) {
        partPadding.after = framePadding.after;
        partPadding.tail = framePadding.tail;
    }
}

std::size_t FrameBuilder::partBudget() const {
    // Only the first part shares its cook with the start of the frame.
    if (frameOffset > 0 || lastFrameSize <= kPartSamples)
        return kPartSamples;
    return std::clamp(wanted, kFewestPartSamples, kPartSamples);
}

bool FrameBuilder::nextPart() {
    if (!isStreaming || progress.done)
        return false;
    // The offset grows by the old part's size, so this has to come before that part is cleared.
    frameOffset += playing.size();
    playing.clear();
    progress.done = makeLines(progress, playing, frameOffset, partBudget());
    finishPart();
    if (progress.done) {
        // The next move starts from the sample as made, before soft edge and warp, whereas the
        // padding's tail repeats the sample as shown.
        lastSample = progress.drawing ? progress.last : LaserSample();
        progress.kept = frameOffset == 0;
        lastFrameSize = frameOffset + playing.size();
        framePadding.tail = lastShown;
    }
    updatePartPadding();
    return playedSize() > 0;
}

std::vector<LaserSample> FrameBuilder::currentFrame() {
    if (!isStreaming) {
        std::vector<LaserSample> whole;
        whole.reserve(framePadding.before + frame.size() + framePadding.after);
        whole.insert(whole.end(), framePadding.before, framePadding.head);
        whole.insert(whole.end(), frame.begin(), frame.end());
        whole.insert(whole.end(), framePadding.after, framePadding.tail);
        return whole;
    }
    // Made apart, so that the line being made in parts here carries on undisturbed.
    FrameBuilder apart;
    apart.setSettings(params, sampler.calibration());
    // The same starting sample gives the copy the same first move as the streamed frame.
    apart.lastSample = progress.start;
    apart.makeWhole(polylines, frameWarp);
    return apart.currentFrame();
}

std::size_t FrameBuilder::paddedLength() const {
    // Written as a negation so that NaN also means no padding, which 0 stands for. An output rate
    // of 48000 at 30 fps gives 1600 samples, if the limit allows as many.
    if (!(params.padFps >= 1.0))
        return 0;
    return static_cast<std::size_t>(
        saturatingCount(static_cast<double>(params.outputRate) / params.padFps,
                        sampleCountLimit(params.outputRate)));
}

// Frames that are empty or already long enough get none. For a target of 1000, a size of 900 and a
// phase of 0.25, 25 samples go before and the remaining 75 after, so rounding never changes the
// total.
FrameBuilder::Padding FrameBuilder::paddingCounts(std::size_t size) const {
    const uint64_t target = paddedLength();
    if (size == 0 || size >= target)
        return {};
    // A phase outside 0..1 would make the counts underflow.
    const double phase = std::isnan(params.padPhase) ? 0.0 : std::clamp(params.padPhase, 0.0, 1.0);
    Padding p;
    p.before = static_cast<uint64_t>(static_cast<double>(target - size) * phase);
    p.after = target - size - p.before;
    return p;
}

FrameBuilder::Padding FrameBuilder::padding() const {
    Padding p = paddingCounts(frame.size());
    if (p.before == 0 && p.after == 0)
        return {};
    p.head = frame.front();
    // The head is repeated, and each copy would otherwise mark a frame start of its own.
    p.head.color.clearFrameMarker();
    p.tail = frame.back();
    return p;
}

}  // namespace qv::laser
