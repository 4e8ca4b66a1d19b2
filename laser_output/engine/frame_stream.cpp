/*
 * Plays a frame out in parts, one drawn line at a time. Starting a frame puts its lines, a copy of
 * the settings and the sample it starts from into the plan; each call for the next part continues
 * from there, and a restart runs through the same plan again. While samples are made, the plan's
 * settings stand in for the cook's. A part's last sample is kept before the soft edge is applied,
 * so the next line starts from the unfaded colour.
 */
#include <utility>

#include "laser_path_engine.h"

namespace {

// Puts a frame's own settings in place while its samples are made, and this cook's back
// afterwards.
class SettingsSwap {
  public:
    SettingsSwap(LaserParameters& current, LaserParameters& frameSettings)
        : current(current), frameSettings(frameSettings) {
        std::swap(current, frameSettings);
    }
    ~SettingsSwap() { std::swap(current, frameSettings); }
    // A copy would swap once more when destroyed and leave the wrong settings in place.
    SettingsSwap(const SettingsSwap&) = delete;
    SettingsSwap& operator=(const SettingsSwap&) = delete;

  private:
    LaserParameters& current;
    LaserParameters& frameSettings;
};

}  // namespace

// The negated comparison counts a NaN padFps as no padding.
bool LaserPathEngine::canStreamFrame() const {
    // Padding needs the frame's length up front, and the colour calibration and the warp
    // texture may change from one cook to the next.
    return !(params.padFps >= 1.0) && !params.colorConversion &&
           !(params.gridWarpEnabled && params.gridWarpTexture);
}

void LaserPathEngine::startFrame(std::vector<LaserPolyline> lines) {
    plan.lines = std::move(lines);
    plan.params = params;
    // Kept apart from lastSample, which the last part overwrites, so that a replay starts from the
    // same sample.
    plan.start = lastSample;
    streaming = true;
    restartFrame();
}

void LaserPathEngine::restartFrame() {
    plan.nextLine = 0;
    plan.drawing = false;
    frame.clear();
    // Emptied before nextFramePart, which adds the size of the part just played to the offset.
    played.clear();
    frameOffset = 0;
    nextFramePart();
}

bool LaserPathEngine::nextFramePart() {
    if (!streaming)
        return false;
    // After parts of 300 and 200 samples the offset has gone 0, 300, and the call that returns
    // false makes it 500.
    frameOffset += played.size();
    played.clear();
    const SettingsSwap settings(params, plan.params);
    const BlankingHolds holds = blankingHolds();
    const std::size_t limit = frameLimit();
    const std::size_t count = plan.lines.size();
    // Lines that draw nothing are passed over, so an empty part means the frame has ended.
    while (played.empty() && plan.nextLine < count) {
        if (frameOffset >= limit) {
            plan.nextLine = count;
            break;
        }
        const std::size_t i = plan.nextLine++;
        const LaserSample& from = plan.drawing ? plan.last : plan.start;
        if (appendLine(plan.lines[i], holds, !plan.drawing, i + 1 == count, from, played,
                       frameOffset)) {
            plan.drawing = true;
        }
    }
    if (!played.empty()) {
        plan.last = played.back();
        applySoftEdge(played);
    }
    // Set once the last part is made, before it is played; a frame that drew nothing leaves a
    // default sample.
    if (plan.nextLine == count)
        lastSample = plan.drawing ? plan.last : LaserSample();
    return !played.empty();
}

std::vector<LaserSample> LaserPathEngine::currentFrame() {
    if (!streaming) {
        std::vector<LaserSample> whole;
        whole.reserve(framePadding.before + frame.size() + framePadding.after);
        whole.insert(whole.end(), framePadding.before, framePadding.head);
        whole.insert(whole.end(), frame.begin(), frame.end());
        whole.insert(whole.end(), framePadding.after, framePadding.tail);
        return whole;
    }
    const SettingsSwap settings(params, plan.params);
    std::vector<LaserSample> whole;
    // Starts from plan.start, as lastSample may already be this frame's own end.
    appendLines(plan.lines, plan.start, whole);
    applySoftEdge(whole);
    return whole;
}

bool LaserPathEngine::softEdgeActive() const {
    return params.softEdgeEnabled &&
           (params.softEdgeWidth[0] > 0.0 || params.softEdgeWidth[1] > 0.0 ||
            params.softEdgeHeight[0] > 0.0 || params.softEdgeHeight[1] > 0.0);
}

void LaserPathEngine::applySoftEdge(std::span<LaserSample> samples) const {
    if (!softEdgeActive())
        return;
    for (LaserSample& s : samples)
        s.color = softEdge(s.color, s.x, s.y);
}

void LaserPathEngine::applySoftEdge(FrameChannels& samples) const {
    if (!softEdgeActive())
        return;
    samples.mapColors([this](const LaserColor& c, float x, float y) { return softEdge(c, x, y); });
}
