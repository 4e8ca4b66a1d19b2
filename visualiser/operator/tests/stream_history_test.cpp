/*
 * Checks the ring that keeps a stream's newest samples, and the search for the marker samples that
 * separate frames. Small hand-made frames pin down the order after wrapping, the resets, the
 * marker count and the colour test. The last test then runs random appends and compares
 * latestMarkerFrame, which reads the ring directly, with the slower route of tail,
 * findFrameMarkers and slice. Both routes must agree, so a change to the marker rules in one has
 * to be made in the other.
 */
#include "visualiser/operator/stream_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "testing/visualiser/sample_frames.h"

namespace qv::glowscope {
namespace {

using test::frameOf;
using test::lit;
using test::marker;
using test::runWithMarkers;
using test::xsOf;

TEST(StreamHistory, NewHistoryIsEmptyWithFullSinceCount) {
    StreamHistory history;
    EXPECT_EQ(history.capacity(), 1000u);
    // With no marker seen yet, the count stands at the capacity, its highest value, so the very
    // first marker is already far enough from any other.
    EXPECT_EQ(history.samplesSinceMarker(), 1000u);
    EXPECT_EQ(history.tail(1).sampleCount(), 0u);
    // The largest possible request must be cut down to what is stored, without overflowing on the
    // way.
    EXPECT_EQ(history.tail(std::numeric_limits<uint64_t>::max()).sampleCount(), 0u);

    history.setCapacity(48000, xyRgbFormat());
    EXPECT_EQ(history.capacity(), 48000u);
    EXPECT_EQ(history.fill(), 0u);
    EXPECT_EQ(history.samplesSinceMarker(), 48000u);
}

TEST(StreamHistory, RingKeepsTheNewestSamplesInOrder) {
    StreamHistory history;
    history.setCapacity(4, xyRgbFormat());
    history.append(frameOf({lit(1), lit(2), lit(3)}));
    history.append(frameOf({lit(4), lit(5), lit(6)}));
    EXPECT_EQ(history.fill(), 4u);
    // Six samples went into four places, so 1 and 2 were overwritten and the oldest one left is 3.
    EXPECT_EQ(xsOf(history.tail(4)), (std::vector<float>{3, 4, 5, 6}));
    EXPECT_EQ(xsOf(history.tail(2)), (std::vector<float>{5, 6}));
    EXPECT_EQ(xsOf(history.tail(std::numeric_limits<uint64_t>::max())),
              (std::vector<float>{3, 4, 5, 6}));
    EXPECT_EQ(history.tail(4).sampleRate(), 48000u);

    // A frame longer than the ring leaves only its own last samples.
    history.append(frameOf({lit(7), lit(8), lit(9), lit(10), lit(11), lit(12)}));
    EXPECT_EQ(xsOf(history.tail(4)), (std::vector<float>{9, 10, 11, 12}));
    // One more sample after the overlong frame shows that the write position was left right: 9
    // drops out and 13 comes last.
    history.append(frameOf({lit(13)}));
    EXPECT_EQ(xsOf(history.tail(4)), (std::vector<float>{10, 11, 12, 13}));
}

TEST(StreamHistory, RateOrFormatChangeEmptiesTheRing) {
    StreamHistory history;
    history.setCapacity(8, xyRgbFormat());
    history.append(frameOf({lit(1), lit(2)}));

    // An empty frame at the same rate changes nothing.
    history.append(frameOf({}));
    EXPECT_EQ(xsOf(history.tail(8)), (std::vector<float>{1, 2}));

    // The rate alone is enough to empty the ring, even when the frame brings no samples; the
    // marker count goes back to the capacity of 8.
    history.append(frameOf({}, 96000));
    EXPECT_EQ(history.fill(), 0u);
    EXPECT_EQ(history.samplesSinceMarker(), 8u);

    history.append(frameOf({lit(3)}, 96000));
    EXPECT_EQ(xsOf(history.tail(8)), (std::vector<float>{3}));
    EXPECT_EQ(history.tail(8).sampleRate(), 96000u);

    // Going back to the first rate is a change too: sample 3 is dropped and only 4 remains.
    history.append(frameOf({lit(4)}, 48000));
    EXPECT_EQ(xsOf(history.tail(8)), (std::vector<float>{4}));
}

TEST(StreamHistory, CountsSamplesSinceTheLastSpacedMarker) {
    StreamHistory history;
    history.setCapacity(100, xyRgbFormat());
    history.append(frameOf({marker(0)}));
    // The count started at 100, above the limit of 20, so this marker is accepted and sets it to
    // zero.
    EXPECT_EQ(history.samplesSinceMarker(), 0u);

    // Markers 16 and 21 samples later are ordinary samples: the count must be above 20.
    history.append(frameOf(runWithMarkers(16, {15})));
    EXPECT_EQ(history.samplesSinceMarker(), 16u);
    history.append(frameOf(runWithMarkers(5, {4})));
    // The count was 16 and four plain samples raised it to 20 before this marker. 20 is not above
    // 20, so the marker is counted as a sample, giving 21.
    EXPECT_EQ(history.samplesSinceMarker(), 21u);
    // Now the count before the marker is 21, so it is accepted. That is 22 samples after the first
    // one, whereas findFrameMarkers already accepts 21.
    history.append(frameOf({marker(0)}));
    EXPECT_EQ(history.samplesSinceMarker(), 0u);

    // The count saturates at the capacity.
    history.append(frameOf(runWithMarkers(250, {})));
    EXPECT_EQ(history.samplesSinceMarker(), 100u);
}

TEST(FrameMarker, ColorTest) {
    struct Case {
        float r, g, b;
        bool marker;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A marker needs three nearly equal channels that are dark enough. A difference of 0.005
    // passes and 0.02 fails; a level of -0.6 passes and -0.5 fails. A NaN in any channel means no
    // marker.
    const Case cases[] = {
        {-1.0f, -1.0f, -1.0f, true},   {-0.5f, -0.5f, -0.5f, false},  {-1.0f, -1.0f, -0.995f, true},
        {-1.0f, -1.0f, -0.98f, false}, {-1.0f, -0.995f, -1.0f, true}, {-0.6f, -0.6f, -0.6f, true},
        {-1.0f, -1.0f, nan, false},    {nan, nan, nan, false},        {-1.0f, -1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        EXPECT_EQ(isFrameMarker(c.r, c.g, c.b), c.marker);
    }
}

TEST(FindFrameMarkers, LastMarkerAndTheLatestSpacedOneBeforeIt) {
    struct Case {
        std::vector<std::size_t> markers;
        bool found;
        int32_t first;
        int32_t last;
    };
    // Spacing is measured back from the last marker, not between neighbours. With 10, 25 and 40,
    // marker 25 is only 15 before 40 and is passed over, while 10 is 30 before it and becomes
    // first. If none is far enough away, first is -1 but last is still set.
    const Case cases[] = {
        {{10, 40, 50}, true, 10, 50}, {{10, 25, 40}, true, 10, 40},
        {{29, 50}, true, 29, 50},   // 21 apart
        {{30, 50}, false, -1, 50},  // 20 apart
        {{50}, false, -1, 50},        {{35, 40, 45, 50}, false, -1, 50},
        {{}, false, -1, -1},          {{0, 59}, true, 0, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.markers));
        // Starts from a value that no case expects, so an output left unwritten is noticed.
        int32_t first = 7;
        int32_t last = 7;
        EXPECT_EQ(findFrameMarkers(frameOf(runWithMarkers(60, c.markers)), first, last), c.found);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// A ring sized to nothing, and frames without colour channels, must neither crash nor count.
TEST(StreamHistory, DegenerateSizesAndFormatsAreHarmless) {
    StreamHistory empty;
    empty.setCapacity(0, xyRgbFormat());
    empty.append(frameOf(runWithMarkers(30, {0})));
    EXPECT_EQ(empty.fill(), 0u);
    EXPECT_EQ(empty.samplesSinceMarker(), 0u);
    EXPECT_EQ(empty.tail(10).sampleCount(), 0u);

    SampleFrame positions(ChannelFormat::parse("XY"), 48000);
    positions.resize(3);
    // Minus one in a position channel must not be taken for a marker colour.
    positions.channels()[0] = {-1.0f, -1.0f, -1.0f};
    StreamHistory history;
    history.setCapacity(10, xyRgbFormat());
    history.append(positions);
    EXPECT_EQ(history.fill(), 3u);
    EXPECT_EQ(history.samplesSinceMarker(), 10u);
    // The appended frame's two-channel format has replaced the five-channel one given to
    // setCapacity.
    EXPECT_EQ(history.tail(10).channels().size(), 2u);

    int32_t first = 0;
    int32_t last = 0;
    EXPECT_FALSE(findFrameMarkers(positions, first, last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

}  // namespace
}  // namespace qv::glowscope

namespace qv::glowscope {
namespace {

// The cook reads the marker frame straight from the ring; it must equal the frame that
// findFrameMarkers and slice cut from a copied tail, wherever the ring happens to wrap.
TEST(StreamHistory, MarkerFrameFromTheRingEqualsTheCopiedTail) {
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(1234);
    StreamHistory history;
    history.setCapacity(500, xyRgbFormat());
    float x = 0.0f;
    std::size_t nextMarker = 0;
    std::size_t framesFound = 0;
    for (int append = 0; append < 300; ++append) {
        std::vector<test::Sample> samples;
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 90)(random);
        for (std::size_t i = 0; i < length; ++i, x += 1.0f) {
            // x grows by one per sample, so each value is unique and a frame cut one sample off
            // shows up. Drawing d puts d plain samples before the next marker, so markers lie 6 to
            // 161 apart, on both sides of the spacing limit.
            samples.push_back(nextMarker == 0 ? marker(x) : lit(x));
            nextMarker = nextMarker == 0
                             ? std::uniform_int_distribution<std::size_t>(5, 160)(random)
                             : nextMarker - 1;
        }
        history.append(frameOf(samples));
        // The lengths run from nothing, through 30, which seldom holds two spaced markers, to one
        // less than the ring and a value that must be cut down.
        for (uint64_t n : {uint64_t{0}, uint64_t{30}, uint64_t{250}, uint64_t{499},
                           std::numeric_limits<uint64_t>::max()}) {
            const SampleFrame span = history.tail(n);
            int32_t first = -1;
            int32_t last = -1;
            SampleFrame expected(xyRgbFormat(), 48000);
            const bool found = findFrameMarkers(span, first, last);
            if (found) {
                span.slice(static_cast<uint64_t>(first), static_cast<uint64_t>(last), expected);
                ++framesFound;
            }
            // Starts at rate 1, so the check for 48000 below proves that the rate is written even
            // when no frame is found.
            SampleFrame fromRing(xyRgbFormat(), 1);
            ASSERT_EQ(history.latestMarkerFrame(n, fromRing), found) << append << " " << n;
            EXPECT_EQ(test::samplesOf(fromRing), test::samplesOf(expected));
            EXPECT_EQ(fromRing.sampleRate(), 48000u);
        }
    }
    // Guards against a test that passes by comparing empty frames: of the 300 x 5 = 1500
    // comparisons, more than 500 must have found a real one.
    EXPECT_GT(framesFound, 500u);
}

}  // namespace
}  // namespace qv::glowscope
