#include "stream_writer.h"

#include <algorithm>

#include "output_channels.h"
#include "sample_count.h"

namespace qv::laser {

namespace {

float* boundChannel(const StreamWriter::ChannelMap& channels, const char* name) {
    const auto it = channels.find(name);
    return it == channels.end() ? nullptr : it->second;
}

}  // namespace

void StreamWriter::setSettings(const LaserParameters& p) {
    settings = {p.outputRate, p.colorDelay, p.dgcOutputDelay,
                p.brushDelay, p.debugTicks, p.debugTickInterval};
}

int32_t StreamWriter::msToSamples(double ms) const {
    return msToSampleCount(ms, settings.outputRate);
}

bool StreamWriter::write(const ChannelMap& channels, int32_t numSamples, FrameBuilder& frames,
                         const std::function<void()>& startFrame) {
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

    const OutputChannels out{x, y, r, g, b, yellow, brushOut, dgcOut};
    bool rebuildAllowed = true;
    delays.setDelays(msToSamples(settings.colorDelay),
                     dgcOut ? msToSamples(settings.dgcOutputDelay) : 0,
                     brushOut ? msToSamples(settings.brushDelay) : 0);
    // Lines of length 0 pass values through untouched, so they need not be stepped at all.
    const bool delayed = delays.delaying();
    const uint32_t tickInterval =
        static_cast<uint32_t>(std::max(msToSamples(settings.debugTickInterval), 1));

    int32_t k = 0;
    while (k < numSamples) {
        if (readIndex >= frames.played().size()) {
            if (!frames.nextPart()) {
                if (rebuildAllowed) {
                    startFrame();
                    rebuildAllowed = false;
                } else if (frames.streaming()) {
                    frames.restart();
                }
            }
            // A frame used up twice within one cook plays again from its start.
            readIndex = 0;
        }
        const FrameChannels& played = frames.played();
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
        if (delayed) {
            delays.write(played, readIndex, count, out, k);
        } else {
            std::copy_n(played.x() + readIndex, count, x + k);
            std::copy_n(played.y() + readIndex, count, y + k);
            std::copy_n(played.r() + readIndex, count, r + k);
            std::copy_n(played.g() + readIndex, count, g + k);
            std::copy_n(played.b() + readIndex, count, b + k);
            if (yellow)
                std::copy_n(played.yellow() + readIndex, count, yellow + k);
            if (dgcOut) {
                const int32_t* const level = played.dgcLevel() + readIndex;
                for (int32_t i = 0; i < count; ++i)
                    dgcOut[k + i] = dgcChannelValue(level[i]);
            }
            if (brushOut)
                std::copy_n(played.brush() + readIndex, count, brushOut + k);
        }
        if (settings.debugTicks) {
            // Ticks fall where the read position in the frame after the sample is a multiple
            // of the interval; a frame marker (negative r) is never ticked.
            const uint64_t afterFirst = uint64_t{frames.playedOffset()} + readIndex + 1;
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

}  // namespace qv::laser
