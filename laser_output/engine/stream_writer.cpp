/*
 * Fills a time slice run by run, each run as long as both the slice and the frame playing allow.
 * write drives the loop: once readIndex has used up what the builder plays, it moves the builder
 * on, then writePlayed writes the run and markTicks may paint over it. readIndex and the delay
 * lines outlive the call, so the next slice goes on in mid-frame.
 */
#include "laser_output/engine/stream_writer.h"

#include <algorithm>
#include <optional>

#include "laser_output/engine/output_channels.h"
#include "laser_output/engine/sample_count.h"

namespace qv::laser {

namespace {

// Gives null for an absent name and for one mapped to null alike, so callers need a single test.
float* boundChannel(const StreamWriter::ChannelMap& channels, const char* name) {
    const auto it = channels.find(name);
    return it == channels.end() ? nullptr : it->second;
}

}  // namespace

// The copies pointer is read only when channels is null, so a source must have one of the two set.
// Levels for dgc go through dgcChannelValue on both paths; the other channels are copied as they
// are.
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

std::optional<OutputChannels> StreamWriter::bindOutputs(const ChannelMap& channels) {
    float* const x = boundChannel(channels, "x");
    float* const y = boundChannel(channels, "y");
    float* const r = boundChannel(channels, "r");
    float* const g = boundChannel(channels, "g");
    float* const b = boundChannel(channels, "b");
    if (!x || !y || !r || !g || !b)
        return std::nullopt;
    return OutputChannels{x,
                          y,
                          r,
                          g,
                          b,
                          boundChannel(channels, "yellow"),
                          boundChannel(channels, "l"),
                          boundChannel(channels, "dgc")};
}

// An unbound dgc or brush counts as delay 0, because delaying one channel can mean holding the
// others back: a brushDelay above 0 would make position and colour late for an output that is not
// there.
void StreamWriter::setDelaysFor(const OutputChannels& out) {
    delays.setDelays(msToSamples(settings.colorDelay),
                     out.dgc ? msToSamples(settings.dgcOutputDelay) : 0,
                     out.brush ? msToSamples(settings.brushDelay) : 0);
}

// startAllowed belongs to the caller's slice, so a very short frame cannot call startFrame again
// and again within it; moving to a next part does not use it up. If no branch applies, resetting
// readIndex alone replays the frame.
void StreamWriter::moveToNextFrame(FrameBuilder& frames, const std::function<void()>& startFrame,
                                   bool& startAllowed) {
    if (!frames.nextPart()) {
        if (startAllowed) {
            startFrame();
            startAllowed = false;
        } else if (frames.streaming()) {
            frames.restart();
        }
    }
    // A frame used up twice within one cook plays again from its start.
    readIndex = 0;
}

// Position `at` must lie below playedSize(), so that available is at least 1 and the loop in
// writePlayed advances. With 3 samples of padding before and 10 in the frame, position 1 gives
// head with 2 available, and position 5 gives the channels from index 2 with 8 available.
StretchSource StreamWriter::stretchAt(const FrameBuilder& frames, std::size_t at,
                                      std::size_t& available) {
    const FrameChannels& samples = frames.played();
    const FrameBuilder::Padding& padding = frames.playedPadding();
    const std::size_t samplesEnd = padding.before + samples.size();
    StretchSource source;
    if (at < padding.before) {
        source.copies = &padding.head;
        available = padding.before - at;
    } else if (at < samplesEnd) {
        source.channels = &samples;
        source.first = at - padding.before;
        available = samplesEnd - at;
    } else {
        source.copies = &padding.tail;
        available = frames.playedSize() - at;
    }
    return source;
}

void StreamWriter::writePlayed(const FrameBuilder& frames, int32_t count, const OutputChannels& out,
                               int32_t k) {
    // Lines of length 0 pass values through untouched, so they need not be stepped at all.
    const bool delayed = delays.delaying();
    // In up to three parts: the padding before, the frame's samples, the padding after.
    std::size_t at = readIndex;
    for (int32_t done = 0; done < count;) {
        std::size_t available = 0;
        const StretchSource source = stretchAt(frames, at, available);
        const int32_t n = static_cast<int32_t>(
            std::min<std::size_t>(available, static_cast<std::size_t>(count - done)));
        if (delayed)
            delays.write(source, n, out, k + done);
        else
            writeStretch(source, n, out, k + done);
        at += static_cast<std::size_t>(n);
        done += n;
    }
}

void StreamWriter::markTicks(const FrameBuilder& frames, int32_t count, const OutputChannels& out,
                             int32_t k) const {
    // An interval that comes to 0 samples is raised to 1, as it is a divisor below and the loop's
    // step.
    const uint32_t tickInterval =
        static_cast<uint32_t>(std::max(msToSamples(settings.debugTickInterval), 1));
    // Ticks fall where the read position in the frame after the sample is a multiple of the
    // interval; a frame marker (negative r) is never ticked.
    const uint64_t afterFirst = uint64_t{frames.playedOffset()} + readIndex + 1;
    // With an interval of 4 and afterFirst 1, i starts at 3, the sample after which the position
    // is 4. The outer modulo turns 4 into 0 when the first sample itself is due.
    uint64_t i = (tickInterval - afterFirst % tickInterval) % tickInterval;
    for (; i < static_cast<uint64_t>(count); i += tickInterval) {
        const int32_t o = k + static_cast<int32_t>(i);
        // Tests the value writePlayed has just put out, so a delayed marker is spared where it
        // comes out.
        if (out.r[o] < 0.0f)
            continue;
        out.r[o] = 1.0f;
        out.g[o] = 1.0f;
        out.b[o] = 1.0f;
        if (out.yellow)
            out.yellow[o] = 1.0f;
    }
}

bool StreamWriter::write(const ChannelMap& channels, int32_t numSamples, FrameBuilder& frames,
                         const std::function<void()>& startFrame) {
    const std::optional<OutputChannels> bound = bindOutputs(channels);
    if (!bound)
        return false;
    const OutputChannels& out = *bound;
    setDelaysFor(out);
    bool startAllowed = true;
    int32_t k = 0;
    while (k < numSamples) {
        if (readIndex >= frames.playedSize()) {
            frames.wantSamples(static_cast<std::size_t>(numSamples - k));
            moveToNextFrame(frames, startFrame, startAllowed);
        }
        const std::size_t playedSize = frames.playedSize();
        // With still nothing to play, the rest of the slice becomes 0 in every channel of the map
        // that has a buffer, even those bindOutputs does not know, and the delay lines are not
        // stepped.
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
        writePlayed(frames, count, out, k);
        if (settings.debugTicks)
            markTicks(frames, count, out, k);
        // Advances only now, because writePlayed and markTicks both count from the start of this
        // stretch.
        readIndex += static_cast<uint32_t>(count);
        k += count;
    }
    return true;
}

}  // namespace qv::laser
