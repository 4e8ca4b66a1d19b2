/*
 * Checks DelayLines, which takes whole stretches, against plain queues that take one value at a
 * time, one queue each for position, colour, dgc and brush. Both sides live through all 250 slices
 * while delays, slice lengths, sources and bound channels vary, so a mistake in the values held
 * over from one slice shows in a later one.
 */
#include "laser_output/engine/delay_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "testing/laser_output/queue_delay_line.h"

using namespace qv::laser;

namespace {

// Comparing bits lets a NaN match itself and tells -0 from 0, neither of which == on floats does.
uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

TEST(DelayLines, MatchOneQueuePerGroupOverSlicesWhoseDelaysAndChannelsChange) {
    std::mt19937 random(7);
    const auto uniform = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -0.0f, -1.0f};
    // About one value in 16 is special, so that arithmetic on a value passing through a line,
    // rather than a plain copy, would show in its bits.
    const auto value = [&]() {
        return uniform(0, 15) == 0 ? special[uniform(0, 3)]
                                   : std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    };

    DelayLines lines;
    QueueDelayLine<std::array<float, 2>> position;
    QueueDelayLine<std::array<float, 4>> color;
    QueueDelayLine<float> dgc;
    QueueDelayLine<float> brush;
    int32_t colorDelay = 0, dgcDelay = 0, brushDelay = 0;
    for (int slice = 0; slice < 250; ++slice) {
        SCOPED_TRACE(slice);
        // Delays of either sign that often stay as they were, and slices shorter and longer
        // than the lines.
        if (uniform(0, 2) == 0) {
            colorDelay = uniform(-300, 300);
            dgcDelay = uniform(0, 3) == 0 ? 0 : uniform(-200, 200);
            brushDelay = uniform(0, 3) == 0 ? 0 : uniform(-300, 300);
        }
        // Called every slice, changed or not, as StreamWriter does: setting the same delays again
        // must leave the held values alone.
        lines.setDelays(colorDelay, dgcDelay, brushDelay);
        const auto pos = [](int32_t v) { return long{std::max(v, 0)}; };
        const auto neg = [](int32_t v) { return long{std::max(-v, 0)}; };
        // No line can put a value out early, so a negative delay lengthens other lines instead.
        // Delays of 30 for colour, -20 for dgc and 10 for brush give lengths of 30 for position,
        // 60 for colour, 10 for dgc and 20 for brush: colour comes 30 after position, dgc 20
        // before it and brush 10 before it. A negative colour delay lengthens position and dgc but
        // not brush.
        const long positionLength = neg(colorDelay) + neg(dgcDelay) + pos(brushDelay);
        const long colorLength = pos(colorDelay) + neg(dgcDelay) + pos(brushDelay);
        const long dgcLength = neg(colorDelay) + pos(dgcDelay) + pos(brushDelay);
        const long brushLength = neg(brushDelay) + neg(dgcDelay);

        const int count = uniform(0, 3) == 0 ? uniform(0, 40) : uniform(0, 1500);
        FrameChannels frame;
        // Up to 5 samples precede the stretch in the frame, so ignoring source.first would give
        // wrong values.
        const int first = uniform(0, 5);
        for (int i = 0; i < first + count; ++i) {
            frame.push_back(LaserSample(value(), value(), uniform(1, 5),
                                        {value(), value(), value(), value(), 0.0f, value()}, 1,
                                        1.0));
        }
        const LaserSample held(value(), value(), uniform(1, 5),
                               {value(), value(), value(), value(), 0.0f, value()}, 1, 1.0);
        const bool copies = uniform(0, 4) == 0;
        StretchSource source;
        if (copies) {
            source.copies = &held;
        } else {
            source.channels = &frame;
            source.first = static_cast<size_t>(first);
        }

        // Rows with room before and after the stretch, the optional ones at times absent.
        const int at = uniform(0, 3);
        // The filler 7 is a value no line can put out here, so it shows any write before or after
        // the stretch.
        std::array<std::vector<float>, 8> rows;
        for (auto& row : rows)
            row.assign(static_cast<size_t>(at + count + 2), 7.0f);
        OutputChannels out{rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(),
                           rows[4].data(), rows[5].data(), rows[6].data(), rows[7].data()};
        if (uniform(0, 2) == 0)
            out.yellow = nullptr;
        if (uniform(0, 2) == 0)
            out.brush = nullptr;
        if (uniform(0, 2) == 0)
            out.dgc = nullptr;
        lines.write(source, count, out, at);

        // The queues take every sample even while an optional output is absent, so a channel that
        // comes back must continue with the values that passed meanwhile.
        for (int k = 0; k < count; ++k) {
            const LaserSample s = copies ? held : frame.shown(static_cast<size_t>(first + k));
            const auto p = position.delayValue(positionLength, {s.x, s.y});
            const auto c =
                color.delayValue(colorLength, {s.color.r, s.color.g, s.color.b, s.color.yellow});
            // Level 1 becomes 0.07813 and level 5 becomes 0.30313.
            const float d =
                dgc.delayValue(dgcLength, static_cast<float>(s.dgcLevel - 1) * 0.05625f + 0.07813f);
            const float b = brush.delayValue(brushLength, s.color.brush);
            const std::array<std::pair<const float*, float>, 8> expected{{{out.x, p[0]},
                                                                          {out.y, p[1]},
                                                                          {out.r, c[0]},
                                                                          {out.g, c[1]},
                                                                          {out.b, c[2]},
                                                                          {out.yellow, c[3]},
                                                                          {out.brush, b},
                                                                          {out.dgc, d}}};
            for (size_t row = 0; row < expected.size(); ++row) {
                if (expected[row].first) {
                    ASSERT_EQ(bitsOf(expected[row].first[at + k]), bitsOf(expected[row].second))
                        << "row " << row << " sample " << k;
                }
            }
        }
        for (const auto& row : rows) {
            for (int k = 0; k < at; ++k)
                ASSERT_EQ(row[static_cast<size_t>(k)], 7.0f);
            ASSERT_EQ(row[static_cast<size_t>(at + count)], 7.0f);
        }
    }
}
