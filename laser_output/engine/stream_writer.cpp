#include "laser_output/engine/stream_writer.h"

#include <algorithm>

#include "laser_output/engine/output_channels.h"
#include "laser_output/engine/sample_count.h"

namespace qv::laser {

namespace {

float* boundChannel(const StreamWriter::ChannelMap& channels, const char* name) {
    const auto it = channels.find(name);
    return it == channels.end() ? nullptr : it->second;
}

}  // namespace

void StreamWriter::writeStretch(const StretchSource& source, int32_t count,
                                const OutputChannels& out, int32_t at) {
    if (const FrameChannels* played = source.channels) {
        const std::size_t first = source.first;
        std::copy_n(played->x() + first, count, out.x + at);
        std::copy_n(played->y() + first, count, out.y + at);
        std::copy_n(played->r() + first, count, out.r + at);
        std::copy_n(played->g() + first, count, out.g + at);
        std::copy_n(played->b() + first, count, out.b + at);
        if (out.yellow)
            std::copy_n(played->yellow() + first, count, out.yellow + at);
        if (out.dgc) {
            const int32_t* const level = played->dgcLevel() + first;
            for (int32_t i = 0; i < count; ++i)
                out.dgc[at + i] = dgcChannelValue(level[i]);
        }
        if (out.brush)
            std::copy_n(played->brush() + first, count, out.brush + at);
        return;
    }
    const LaserSample& s = *source.copies;
    std::fill_n(out.x + at, count, s.x);
    std::fill_n(out.y + at, count, s.y);
    std::fill_n(out.r + at, count, s.color.r);
    std::fill_n(out.g + at, count, s.color.g);
    std::fill_n(out.b + at, count, s.color.b);
    if (out.yellow)
        std::fill_n(out.yellow + at, count, s.color.yellow);
    if (out.dgc)
        std::fill_n(out.dgc + at, count, dgcChannelValue(s.dgcLevel));
    if (out.brush)
        std::fill_n(out.brush + at, count, s.color.brush);
}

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
        if (readIndex >= frames.playedSize()) {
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
        const std::size_t playedSize = frames.playedSize();
        if (playedSize == 0) {
            for (const auto& [name, buffer] : channels) {
                if (buffer)
                    std::fill(buffer + k, buffer + numSamples, 0.0f);
            }
            break;
        }
        // The stretch of this slice that the rest of the frame covers.
        const int32_t count = static_cast<int32_t>(std::min<std::size_t>(
            static_cast<std::size_t>(numSamples - k), playedSize - readIndex));
        // In up to three parts: the padding before, the frame's samples, the padding after.
        const FrameChannels& samples = frames.played();
        const FrameBuilder::Padding& padding = frames.playedPadding();
        const std::size_t samplesEnd = padding.before + samples.size();
        std::size_t at = readIndex;
        for (int32_t done = 0; done < count;) {
            StretchSource source;
            std::size_t available = 0;
            if (at < padding.before) {
                source.copies = &padding.head;
                available = padding.before - at;
            } else if (at < samplesEnd) {
                source.channels = &samples;
                source.first = at - padding.before;
                available = samplesEnd - at;
            } else {
                source.copies = &padding.tail;
                available = playedSize - at;
            }
            const int32_t n = static_cast<int32_t>(
                std::min<std::size_t>(available, static_cast<std::size_t>(count - done)));
            if (delayed)
                delays.write(source, n, out, k + done);
            else
                writeStretch(source, n, out, k + done);
            at += static_cast<std::size_t>(n);
            done += n;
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
