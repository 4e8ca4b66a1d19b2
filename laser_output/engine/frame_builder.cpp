#include <algorithm>
#include <cmath>

#include "laser_path_engine.h"
#include "sample_count.h"

namespace {

// The fixed extra blanking after a frame's last line: 0.05 ms, taken in single precision.
constexpr double kExtraBlankMs = static_cast<double>(0.05f);

}  // namespace

std::size_t LaserPathEngine::frameLimit() const {
    return static_cast<std::size_t>(sampleCountLimit(params.outputRate));
}

int32_t LaserPathEngine::polylineDgcLevel(const LaserPolyline& line) const {
    if (line.points.empty() || !line.points.front().has(DgcAttribute))
        return 1;
    const double level =
        std::trunc(static_cast<double>(*line.points.front().attributes[DgcAttribute]));
    return static_cast<int32_t>(std::clamp(level, 1.0, 16.0));
}

void LaserPathEngine::dgcChangeMove(const LaserSample& from, const LaserSample& to) {
    appendDgcChange(from, to, frame);
    played.assign(frame);
}

template <class Out>
void LaserPathEngine::appendDgcChange(const LaserSample& from, const LaserSample& to,
                                      Out& out) const {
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

LaserPathEngine::BlankingHolds LaserPathEngine::blankingHolds() const {
    return {msToSamples(params.preBlankOff), msToSamples(params.postBlankOff),
            msToSamples(params.preBlankOn), msToSamples(params.postBlankOn),
            msToSamples(kExtraBlankMs)};
}

void LaserPathEngine::buildFrame(const std::vector<LaserPolyline>& lines) {
    sampler.setSettings(params, &calibration);
    buildWholeFrame(lines);
    played.assign(frame);
}

void LaserPathEngine::buildWholeFrame(const std::vector<LaserPolyline>& lines) {
    appendLines(lines, lastSample, frame);
    lastSample = frame.empty() ? LaserSample() : frame.back();
}

void LaserPathEngine::appendLines(const std::vector<LaserPolyline>& lines, const LaserSample& start,
                                  std::vector<LaserSample>& out) {
    const BlankingHolds holds = blankingHolds();
    const std::size_t limit = frameLimit();
    bool started = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (out.size() >= limit)
            break;
        const LaserSample from = started ? out.back() : start;
        if (appendLine(lines[i], holds, !started, i + 1 == lines.size(), from, out, 0))
            started = true;
    }
}

template <class Out>
bool LaserPathEngine::appendLine(const LaserPolyline& line, const BlankingHolds& holds,
                                 bool firstLine, bool lastLine, const LaserSample& from, Out& out,
                                 std::size_t before) {
    const int32_t level = polylineDgcLevel(line);
    // The drawn samples go straight into the frame, after the move and holds that lead to
    // them, which need the first of them.
    const LaserSample* const pathStart = sampler.prepareDrawn(line, level);
    if (!pathStart)
        return false;
    const LaserSample first = sampler.firstHoldCopy(*pathStart);

    std::vector<LaserSample>& pending = pendingScratch;
    pending.clear();
    if (from.dgcLevel != level) {
        appendDgcChange(from, first, out);
    } else {
        const LaserSample move[2] = {
            LaserSample(from.x, from.y, level, blankedColor(from.color), 1, from.stepFactor),
            LaserSample(first.x, first.y, level, blankedColor(first.color), 1, first.stepFactor)};
        sampler.arcSample(move, params.blankStepSize * from.stepFactor, false, pending,
                          pending.size());
    }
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
    sampler.appendDrawn(line, out);

    pending.clear();
    const LaserSample last = out.back();
    if (holds.preOn > 0) {
        pending.emplace_back(last.x, last.y, level, last.color, holds.preOn, last.stepFactor);
    }
    if (holds.postOn > 0) {
        const int32_t hold = holds.postOn + (lastLine ? holds.extra : 0);
        pending.emplace_back(last.x, last.y, level, blankedColor(last.color), hold,
                             last.stepFactor);
    }
    sampler.expandHolds(pending, out, before + out.size());
    return true;
}

template bool LaserPathEngine::appendLine(const LaserPolyline&, const BlankingHolds&, bool, bool,
                                          const LaserSample&, std::vector<LaserSample>&,
                                          std::size_t);
template bool LaserPathEngine::appendLine(const LaserPolyline&, const BlankingHolds&, bool, bool,
                                          const LaserSample&, FrameChannels&, std::size_t);
