#include <algorithm>
#include <cmath>

#include "geometry_reader.h"
#include "laser_path_engine.h"
#include "sample_count.h"

namespace {

float* boundChannel(const LaserPathEngine::ChannelMap& channels, const char* name) {
    const auto it = channels.find(name);
    return it == channels.end() ? nullptr : it->second;
}

float dgcChannelValue(int32_t level) {
    return static_cast<float>(level - 1) * 0.05625f + 0.07813f;
}

// Samples taken through the delay lines at a time: enough to step them in bulk, few enough
// to stay in the cache.
constexpr int32_t kDelayBlock = 512;

int32_t positivePart(int32_t v) {
    return std::max(v, 0);
}
int32_t negativePart(int32_t v) {
    return std::max(-v, 0);
}

}  // namespace

bool LaserPathEngine::writeChannels(const ChannelMap& channels, int32_t numSamples,
                                    GeometrySource* source) {
    float* const x = boundChannel(channels, "x");
    float* const y = boundChannel(channels, "y");
    float* const r = boundChannel(channels, "r");
    float* const g = boundChannel(channels, "g");
    float* const b = boundChannel(channels, "b");
    if (!x || !y || !r || !g || !b)
        return false;
    float* const yellow = boundChannel(channels, "yellow");
    float* const brushOut = boundChannel(channels, "l");
    float* const dgcOut = boundChannel(channels, "dgc");

    bool rebuildAllowed = true;
    const int32_t colorDelay = msToSamples(params.colorDelay);
    const int32_t dgcDelay = dgcOut ? msToSamples(params.dgcOutputDelay) : 0;
    const int32_t brushDelay = brushOut ? msToSamples(params.brushDelay) : 0;
    const long positionLength =
        long{negativePart(colorDelay)} + negativePart(dgcDelay) + positivePart(brushDelay);
    const long colorLength =
        long{positivePart(colorDelay)} + negativePart(dgcDelay) + positivePart(brushDelay);
    const long dgcLength =
        long{negativePart(colorDelay)} + positivePart(dgcDelay) + positivePart(brushDelay);
    const long brushLength = long{negativePart(brushDelay)} + negativePart(dgcDelay);
    // Lines of length 0 pass values through untouched, so they need not be stepped at all.
    const bool delayed = positionLength > 0 || colorLength > 0 || dgcLength > 0 || brushLength > 0;
    const uint32_t tickInterval =
        static_cast<uint32_t>(std::max(msToSamples(params.debugTickInterval), 1));

    int32_t k = 0;
    while (k < numSamples) {
        if (readIndex >= played.size()) {
            if (!nextFramePart()) {
                if (rebuildAllowed) {
                    makeFrame(source);
                    rebuildAllowed = false;
                } else if (streaming) {
                    restartFrame();
                }
            }
            // A frame used up twice within one cook plays again from its start.
            readIndex = 0;
        }
        if (played.empty()) {
            for (const auto& [name, buffer] : channels) {
                if (buffer)
                    std::fill(buffer + k, buffer + numSamples, 0.0f);
            }
            break;
        }
        // The stretch of this slice that the rest of the frame covers.
        const int32_t count = static_cast<int32_t>(std::min<std::size_t>(
            static_cast<std::size_t>(numSamples - k), played.size() - readIndex));
        const float* const sx = played.x() + readIndex;
        const float* const sy = played.y() + readIndex;
        const float* const sr = played.r() + readIndex;
        const float* const sg = played.g() + readIndex;
        const float* const sb = played.b() + readIndex;
        const float* const syellow = played.yellow() + readIndex;
        const float* const sbrush = played.brush() + readIndex;
        const int32_t* const slevel = played.dgcLevel() + readIndex;
        if (delayed) {
            // Each channel group goes through its line a block at a time.
            for (int32_t start = 0; start < count; start += kDelayBlock) {
                const std::size_t size =
                    static_cast<std::size_t>(std::min(kDelayBlock, count - start));
                positionBlock.resize(size);
                colorBlock.resize(size);
                brushBlock.resize(size);
                dgcBlock.resize(size);
                for (std::size_t i = 0; i < size; ++i) {
                    const std::size_t q = static_cast<std::size_t>(start) + i;
                    positionBlock[i] = {sx[q], sy[q]};
                    // Cyan has no channel.
                    colorBlock[i] = {sr[q], sg[q], sb[q], syellow[q], 0.0f, sbrush[q]};
                    brushBlock[i] = sbrush[q];
                    dgcBlock[i] = dgcChannelValue(slevel[q]);
                }
                positionLine.delayBlock(positionLength, positionBlock);
                colorLine.delayBlock(colorLength, colorBlock);
                brushLine.delayBlock(brushLength, brushBlock);
                dgcLine.delayBlock(dgcLength, dgcBlock);
                const int32_t o = k + start;
                for (std::size_t i = 0; i < size; ++i) {
                    x[o + static_cast<int32_t>(i)] = positionBlock[i].first;
                    y[o + static_cast<int32_t>(i)] = positionBlock[i].second;
                    r[o + static_cast<int32_t>(i)] = colorBlock[i].r;
                    g[o + static_cast<int32_t>(i)] = colorBlock[i].g;
                    b[o + static_cast<int32_t>(i)] = colorBlock[i].b;
                }
                if (yellow) {
                    for (std::size_t i = 0; i < size; ++i)
                        yellow[o + static_cast<int32_t>(i)] = colorBlock[i].yellow;
                }
                if (dgcOut)
                    std::copy(dgcBlock.begin(), dgcBlock.end(), dgcOut + o);
                if (brushOut)
                    std::copy(brushBlock.begin(), brushBlock.end(), brushOut + o);
            }
        } else {
            std::copy_n(sx, count, x + k);
            std::copy_n(sy, count, y + k);
            std::copy_n(sr, count, r + k);
            std::copy_n(sg, count, g + k);
            std::copy_n(sb, count, b + k);
            if (yellow)
                std::copy_n(syellow, count, yellow + k);
            if (dgcOut) {
                for (int32_t i = 0; i < count; ++i)
                    dgcOut[k + i] = dgcChannelValue(slevel[i]);
            }
            if (brushOut)
                std::copy_n(sbrush, count, brushOut + k);
        }
        if (params.debugTicks) {
            // Ticks fall where the read position in the frame after the sample is a multiple
            // of the interval; a frame marker (negative r) is never ticked.
            const uint64_t afterFirst = uint64_t{frameOffset} + readIndex + 1;
            uint64_t i = (tickInterval - afterFirst % tickInterval) % tickInterval;
            for (; i < static_cast<uint64_t>(count); i += tickInterval) {
                const int32_t o = k + static_cast<int32_t>(i);
                if (r[o] < 0.0f)
                    continue;
                r[o] = 1.0f;
                g[o] = 1.0f;
                b[o] = 1.0f;
                if (yellow)
                    yellow[o] = 1.0f;
            }
        }
        readIndex += static_cast<uint32_t>(count);
        k += count;
    }
    return true;
}

void LaserPathEngine::makeFrame(GeometrySource* source) {
    frame.clear();
    played.clear();
    framePadding = {};
    frameOffset = 0;
    readIndex = 0;
    streaming = false;
    std::vector<LaserPolyline> lines =
        source ? GeometryReader::read(source->geometry(), params.interpolateColors)
               : std::vector<LaserPolyline>{};
    if (canStreamFrame()) {
        startFrame(std::move(lines));
        return;
    }
    buildWholeFrame(lines);
    applySoftEdge(frame);
    if (params.gridWarpEnabled && params.gridWarpTexture)
        gridWarp.apply(frame);
    // The padding goes only into what is played; currentFrame adds it to its copy.
    framePadding = padding();
    played.clear();
    played.appendCopies(framePadding.head, framePadding.before);
    played.appendRun(frame);
    played.appendCopies(framePadding.tail, framePadding.after);
}

LaserPathEngine::Padding LaserPathEngine::padding() const {
    if (!(params.padFps >= 1.0) || frame.empty())
        return {};
    const uint64_t target = static_cast<uint64_t>(
        saturatingCount(static_cast<double>(params.outputRate) / params.padFps,
                        sampleCountLimit(params.outputRate)));
    const uint64_t size = frame.size();
    if (size >= target)
        return {};
    // A phase outside 0..1 would make the counts underflow.
    const double phase = std::isnan(params.padPhase) ? 0.0 : std::clamp(params.padPhase, 0.0, 1.0);
    Padding p;
    p.before = static_cast<uint64_t>(static_cast<double>(target - size) * phase);
    p.after = target - size - p.before;
    p.head = frame.front();
    p.head.color.clearFrameMarker();
    p.tail = frame.back();
    return p;
}
