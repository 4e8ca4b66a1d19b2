// A laser sample stream as the laser output operator writes it, made up for the tests: every
// period samples a frame starts with its marker (r = g = b = -1), followed by dark samples,
// a lit stretch and dark samples again. x walks across each frame, y tells frames apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/chop_channels.h"
#include "visualiser/decoder/datagram_decoder.h"

namespace qv::glowscope::test {

struct LaserStream {
    uint64_t period = 1600;
    uint64_t blank = 50;  // dark samples after the marker and at the end of each frame

    bool isMarker(uint64_t i) const { return i % period == 0; }
    bool isLit(uint64_t i) const {
        const uint64_t position = i % period;
        return position >= blank && position < period - blank;
    }
    float x(uint64_t i) const {
        return -0.9f + 1.8f * static_cast<float>(i % period) / static_cast<float>(period);
    }
    float y(uint64_t i) const { return (i / period) % 2 == 0 ? 0.25f : -0.5f; }
    float colour(uint64_t i) const { return isMarker(i) ? -1.0f : (isLit(i) ? 1.0f : 0.0f); }

    // Samples [begin, begin + count) as the channels x, y, r, g, b (with a name suffix).
    void addTo(host::ChopChannels& chop, uint64_t begin, uint64_t count,
               const std::string& suffix = "") const {
        std::vector<float> xs, ys, cs;
        for (uint64_t i = begin; i < begin + count; ++i) {
            xs.push_back(x(i));
            ys.push_back(y(i));
            cs.push_back(colour(i));
        }
        chop.add("x" + suffix, xs);
        chop.add("y" + suffix, ys);
        chop.add("r" + suffix, cs);
        chop.add("g" + suffix, cs);
        chop.add("b" + suffix, cs);
    }

    host::ChopChannels slice(uint64_t begin, uint64_t count, double rate) const {
        host::ChopChannels chop;
        chop.sampleRate = rate;
        addTo(chop, begin, count);
        return chop;
    }

    // The previewer's point of sample i: positions scaled by 32767, truncated, and with their
    // 4 lowest bits cleared on the wire; colours at or below 0 (markers included) black.
    datagram_decoder::Point point(uint64_t i) const {
        const auto pack = [](float v) {
            return static_cast<int16_t>(static_cast<int16_t>(v * 32767.0f) & ~0xF);
        };
        const uint8_t level = isLit(i) && !isMarker(i) ? 255 : 0;
        return {pack(x(i)), pack(y(i)), level, level, level};
    }
    // A blanked dwell at sample i's position.
    datagram_decoder::Point darkPoint(uint64_t i) const {
        datagram_decoder::Point p = point(i);
        p.r = p.g = p.b = 0;
        return p;
    }
};

}  // namespace qv::glowscope::test
