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
    const int32_t pre = msToSamples(params.dgcPreDelay);
    const int32_t post = msToSamples(params.dgcPostDelay);
    LaserSample oldEnd = from;
    oldEnd.color = blankedColor(from.color);
    oldEnd.holdCount = 1;
    LaserSample newStart = to;
    newStart.color = blankedColor(to.color);
    newStart.holdCount = 1;
    if (pre > 0)
        frame.insert(frame.end(), static_cast<std::size_t>(pre), oldEnd);
    if (post > 0)
        frame.insert(frame.end(), static_cast<std::size_t>(post), newStart);
}

void LaserPathEngine::buildFrame(const std::vector<LaserPolyline>& lines) {
    const int32_t preOff = msToSamples(params.preBlankOff);
    const int32_t postOff = msToSamples(params.postBlankOff);
    const int32_t preOn = msToSamples(params.preBlankOn);
    const int32_t postOn = msToSamples(params.postBlankOn);
    const int32_t extra = msToSamples(kExtraBlankMs);
    const std::size_t limit = frameLimit();

    std::vector<LaserSample>& pending = pendingScratch;
    bool started = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (frame.size() >= limit)
            break;
        const LaserPolyline& line = lines[i];
        const int32_t level = polylineDgcLevel(line);
        // The drawn samples go straight from the path into the frame, after the move and
        // holds that lead to them.
        const std::vector<LaserSample>& path = samplePath(line, level);
        if (path.empty())
            continue;
        const LaserSample first = firstHoldCopy(path.front());
        pending.clear();

        const LaserSample from = started ? frame.back() : lastSample;
        if (from.dgcLevel != level) {
            dgcChangeMove(from, first);
        } else {
            const LaserSample move[2] = {
                LaserSample(from.x, from.y, level, blankedColor(from.color), 1, from.stepFactor),
                LaserSample(first.x, first.y, level, blankedColor(first.color), 1,
                            first.stepFactor)};
            arcSample(move, params.blankStepSize * from.stepFactor, false, pending);
        }
        // The marker carries only its own fields: a copied corner flag or power reduction
        // would let the hold expansion scale its -1 values.
        if (!started) {
            pending.emplace_back(first.x, first.y, level, first.color.makeFrameMarker(), 1,
                                 first.stepFactor);
        }
        if (preOff > 0) {
            pending.emplace_back(first.x, first.y, level, blankedColor(first.color), preOff,
                                 first.stepFactor);
        }
        if (postOff > 0) {
            pending.emplace_back(first.x, first.y, level, litColor(first.color), postOff,
                                 first.stepFactor);
        }
        expandHolds(pending, frame);
        expandHoldsAfter(path, frame, frame.size());
        started = true;

        pending.clear();
        const LaserSample last = frame.back();
        if (preOn > 0) {
            pending.emplace_back(last.x, last.y, level, last.color, preOn, last.stepFactor);
        }
        if (postOn > 0) {
            const int32_t hold = postOn + (i + 1 == lines.size() ? extra : 0);
            pending.emplace_back(last.x, last.y, level, blankedColor(last.color), hold,
                                 last.stepFactor);
        }
        expandHolds(pending, frame);
    }
    lastSample = frame.empty() ? LaserSample() : frame.back();
}
