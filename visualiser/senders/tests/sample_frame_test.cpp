/*
 * Checks how frames are resized, sliced, colour-delayed, trimmed and padded, mostly on frames of
 * five channels: two of positions, then three of colours. The helpers fill them with values that
 * tell where a sample came from or whether it was lit, so a sample moved to the wrong place shows
 * up as a wrong number. Slicing and delaying write into a target frame, while trimming and padding
 * change the frame itself. The last test feeds in channels of unequal length and a frame that is
 * its own target.
 */
#include "visualiser/senders/sample_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using qv::ChannelFormat;
using qv::SampleFrame;
using Channel = std::vector<float>;

namespace {

SampleFrame xyRgbFrame(std::vector<Channel> channels, std::uint64_t rate = 48000) {
    SampleFrame f(qv::xyRgbFormat(), rate);
    // Replaces the channels the constructor made, so callers have to pass five, one for each
    // channel of the format.
    f.channels() = std::move(channels);
    return f;
}

// Ten samples whose values say where they came from: channel c, sample i holds c * 100 + i + 1.
SampleFrame numbered(std::size_t n = 10) {
    std::vector<Channel> channels(5, Channel(n));
    for (std::size_t c = 0; c < 5; ++c) {
        for (std::size_t i = 0; i < n; ++i)
            channels[c][i] = static_cast<float>(c * 100 + i + 1);
    }
    return xyRgbFrame(channels);
}

// Lit (1) and dark (0) samples in all three colours, positions counting up.
SampleFrame litPattern(const std::vector<int>& lit) {
    std::vector<Channel> channels(5);
    for (std::size_t i = 0; i < lit.size(); ++i) {
        // Positions differ from sample to sample, so a trim that keeps the right number of samples
        // from the wrong place still fails.
        channels[0].push_back(static_cast<float>(i));
        channels[1].push_back(-static_cast<float>(i));
        for (std::size_t c = 2; c < 5; ++c)
            channels[c].push_back(lit[i] ? 0.5f : 0.0f);
    }
    return xyRgbFrame(channels);
}

// Puts front zeros before the values and back zeros after them, which is how a delayed or a
// waiting channel should look.
Channel shifted(const Channel& values, std::size_t front, std::size_t back) {
    Channel out(front, 0.0f);
    out.insert(out.end(), values.begin(), values.end());
    out.insert(out.end(), back, 0.0f);
    return out;
}

}  // namespace

TEST(SampleFrame, ConstructionResizeAndSlice) {
    SampleFrame f(ChannelFormat::parse("XY RGB Y"), 96000);
    EXPECT_EQ(f.channels().size(), 6u);
    EXPECT_EQ(f.sampleCount(), 0u);
    EXPECT_EQ(SampleFrame(ChannelFormat(), 48000).sampleCount(), 0u);

    f.resize(3);
    for (Channel& c : f.channels())
        c = {1, 2, 3};
    f.resize(5);  // an empty format keeps the current one
    EXPECT_EQ(f.format(), ChannelFormat::parse("XY RGB Y"));
    // The samples written above are gone as well: resizing clears the whole frame rather than only
    // adding zeros at the end.
    for (const Channel& c : f.channels())
        EXPECT_EQ(c, Channel(5, 0.0f));
    f.resize(2, qv::xyRgbFormat());
    EXPECT_EQ(f.channels().size(), 5u);
    EXPECT_EQ(f.sampleRate(), 96000u);

    const SampleFrame source = numbered();
    // The target starts with another format and a rate of 1, so the checks below prove that slice
    // replaces both.
    SampleFrame target(ChannelFormat::parse("XY CIE Y"), 1);
    source.slice(3, 7, target);
    EXPECT_EQ(target.format(), qv::xyRgbFormat());
    EXPECT_EQ(target.sampleRate(), 48000u);
    ASSERT_EQ(target.sampleCount(), 4u);
    // The end is exclusive: samples 3 to 6 of channel 4 hold 4 * 100 + 3 + 1 = 404 up to 407.
    EXPECT_EQ(target.channels()[4], (Channel{404, 405, 406, 407}));
    source.slice(2, 2, target);
    EXPECT_EQ(target.sampleCount(), 0u);
    EXPECT_EQ(target.channels().size(), 5u);
}

TEST(SampleFrame, ColorDelayShiftsColorsOrPositions) {
    const SampleFrame f = numbered();
    struct Case {
        double ms;
        std::size_t d;
    };
    // 48000 * 0.00011 = 5.28 and 48000 * 0.00001 = 0.48 truncate to 5 and 0.
    for (const Case c : {Case{0.11, 5}, Case{-0.11, 5}, Case{0.01, 0}, Case{0.0, 0}}) {
        // Unlike slice, the delay leaves the target's rate alone. The shift must come from the
        // source's 48000, as 1234 * 0.00011 would truncate to 0 instead of 5.
        SampleFrame target(qv::xyRgbFormat(), 1234);
        f.withColorDelay(c.ms, target);
        ASSERT_EQ(target.sampleCount(), 10 + c.d) << c.ms;
        EXPECT_EQ(target.sampleRate(), 1234u);
        for (std::size_t ch = 0; ch < 5; ++ch) {
            // A positive delay moves the colours back and a negative one the positions; the other
            // group gets its zeros at the end, so all channels stay equally long. At 0.11 ms
            // channel 2 becomes five zeros and then 201 to 210, and channel 0 becomes 1 to 10 and
            // then five zeros.
            const bool later = ch < 2 ? c.ms < 0 : c.ms > 0;
            const Channel expected =
                later ? shifted(f.channels()[ch], c.d, 0) : shifted(f.channels()[ch], 0, c.d);
            EXPECT_EQ(target.channels()[ch], expected) << c.ms << " channel " << ch;
        }
    }
}

TEST(SampleFrame, ColorDelayOfNonFiniteOrHugeValuesStaysBounded) {
    const SampleFrame f = numbered();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ms;
        std::uint64_t d;
    };
    // Values that are not finite count as no delay, while finite ones are capped whatever their
    // sign, so the frame never grows by more than kMaxColorDelaySamples.
    const Case cases[] = {
        {std::nan(""), 0},
        {inf, 0},
        {-inf, 0},
        {1e300, qv::kMaxColorDelaySamples},
        {-1e12, qv::kMaxColorDelaySamples},
        {1e5, qv::kMaxColorDelaySamples},  // 4.8 million samples asked for
        {1000.0, 48000},                   // below the cap: untouched
    };
    for (const Case& c : cases) {
        SampleFrame target(qv::xyRgbFormat(), 48000);
        f.withColorDelay(c.ms, target);
        EXPECT_EQ(target.sampleCount(), 10 + c.d) << c.ms;
    }
}

TEST(SampleFrame, TrimToBlankKeepsTheStretchBetweenFirstAndLastDarkSample) {
    struct Case {
        std::vector<int> lit;
        std::size_t begin, end;  // expected kept range; end 0: untrimmed
    };
    // The kept range starts at the first dark sample and stops before the last one. In the first
    // row these are 0 and 9, so nine samples stay and the dark one at 7 does not matter. With ten
    // samples the stretch must be at least 5 long, and a wholly dark frame is left as it is.
    const Case cases[] = {
        {{0, 1, 1, 1, 1, 1, 1, 0, 1, 0}, 0, 9},
        {{0, 1, 1, 0, 1, 1, 1, 1, 1, 1}, 0, 0},  // 3 < 5
        {{1, 0, 1, 1, 1, 1, 0, 1, 1, 1}, 1, 6},  // 5 >= 5
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0},
        {{1, 1, 1, 1, 0, 1, 1, 1, 1, 1}, 0, 0},  // first = last
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        SampleFrame f = litPattern(c.lit);
        const SampleFrame before = f;
        f.trimToBlank();
        if (c.end == 0) {
            EXPECT_EQ(f.channels(), before.channels());
            continue;
        }
        SampleFrame expected(qv::xyRgbFormat(), 48000);
        before.slice(c.begin, c.end, expected);
        EXPECT_EQ(f.channels(), expected.channels());
    }
}

TEST(SampleFrame, TrimToBlankLooksOnlyAtColorGroupsAndTakesNaNAsLit) {
    // Only the Z channel is bright at 0 and 9; it is no colour group, so they count as dark.
    SampleFrame f(ChannelFormat::parse("XY RGB Z"), 48000);
    f.resize(10);
    auto& ch = f.channels();
    // One bright colour channel is enough to make a sample lit. If Z counted too, no sample would
    // be dark and all ten would stay.
    for (std::size_t i = 1; i < 9; ++i)
        ch[2][i] = 1.0f;
    ch[5][0] = ch[5][9] = 1.0f;
    f.trimToBlank();
    EXPECT_EQ(f.sampleCount(), 9u);  // first dark 0, last dark 9

    SampleFrame withNaN = litPattern({0, 1, 1, 1, 1, 1, 1, 1, 0, 0});
    // The other two colours are 0 here, so only the NaN makes sample 9 lit. Taken as dark, it
    // would leave nine samples.
    withNaN.channels()[3][9] = std::nanf("");
    withNaN.trimToBlank();
    EXPECT_EQ(withNaN.sampleCount(), 8u);  // last dark is 8, not 9
}

TEST(SampleFrame, PadBlankedDwellsDarkAtBothEnds) {
    SampleFrame f = numbered(100);
    f.padBlanked(25);
    ASSERT_EQ(f.sampleCount(), 150u);
    const auto& ch = f.channels();
    // The padding repeats the first and the last position with the colours at 0. The 100 original
    // samples move to 25 to 124, so the trailing pad starts at 125.
    for (std::size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(ch[0][i], 1.0f);
        EXPECT_EQ(ch[1][i], 101.0f);
        EXPECT_EQ(ch[0][125 + i], 100.0f);
        EXPECT_EQ(ch[1][125 + i], 200.0f);
        for (std::size_t c = 2; c < 5; ++c) {
            EXPECT_EQ(ch[c][i], 0.0f);
            EXPECT_EQ(ch[c][125 + i], 0.0f);
        }
    }
    EXPECT_EQ(ch[4][25], 401.0f);
    EXPECT_EQ(ch[4][124], 500.0f);

    // An empty frame has no end point to repeat, so it stays empty.
    SampleFrame empty(qv::xyRgbFormat(), 48000);
    empty.padBlanked(25);
    EXPECT_EQ(empty.sampleCount(), 0u);
}

TEST(SampleFrame, UnevenChannelsOrSelfTargetsNeverReadOutOfBounds) {
    SampleFrame f = numbered(10);
    // The shortest channel now sets the length for all: the delay gives 4 + 5 = 9 samples, and the
    // slice from 2 to 10 stops at 4 and gives 2.
    f.channels()[3].resize(4);  // left uneven by a careless writer
    SampleFrame copy(qv::xyRgbFormat(), 48000);
    f.withColorDelay(0.11, copy);
    for (const Channel& c : copy.channels())
        EXPECT_EQ(c.size(), 9u);
    f.slice(2, 10, copy);
    for (const Channel& c : copy.channels())
        EXPECT_EQ(c.size(), 2u);
    f.trimToBlank();
    f.padBlanked(3);

    // With source and target the same frame, samples must not be overwritten before they are read.
    // The first colour sample, 201, lands at index 5, and the slice then takes it from there.
    SampleFrame self = numbered(10);
    self.withColorDelay(0.11, self);
    EXPECT_EQ(self.sampleCount(), 15u);
    EXPECT_EQ(self.channels()[2][5], 201.0f);
    self.slice(5, 7, self);
    EXPECT_EQ(self.channels()[2], (Channel{201, 202}));
}
