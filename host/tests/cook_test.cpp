/*
 * Cooks the fixture CHOP through Node and checks slice lengths, sample values and the information
 * it reports. The time-slice tests rest on state kept between cooks: the fraction of a sample left
 * over from one frame is carried into the next. One test drives TimeSlicer directly, to cover long
 * runs and unusable rates.
 */
#include <gtest/gtest.h>

#include "host/node.h"
#include "host/time_slicer.h"
#include "testing/host/fixture_plugins.h"

namespace qv::host {
namespace {

// Uses one node for all frames, because the carried remainder lives across cooks; a new node per
// frame would start again from zero.
std::vector<int64_t> sliceSizes(const char* rate, double fps, int frames) {
    Node node("t", testing::fixtureChop());
    node.setPar("Rate", rate);
    std::vector<int64_t> sizes;
    for (int i = 0; i < frames; ++i) {
        node.cook(fps);
        sizes.push_back(node.chopOutput().numSamples());
    }
    return sizes;
}

TEST(Cook, TimeSlicesCarryTheRemainder) {
    using Sizes = std::vector<int64_t>;
    // These three rates divide evenly (800, 735 and 630 samples a frame), so no remainder may
    // creep in.
    EXPECT_EQ(sliceSizes("48000", 60, 4), (Sizes{800, 800, 800, 800}));
    EXPECT_EQ(sliceSizes("44100", 60, 4), (Sizes{735, 735, 735, 735}));
    EXPECT_EQ(sliceSizes("44100", 70, 3), (Sizes{630, 630, 630}));
    // 48000 / 70 = 685 5/7: the sevenths add up to whole samples, 4800 in 7 frames.
    EXPECT_EQ(sliceSizes("48000", 70, 7), (Sizes{685, 686, 686, 685, 686, 686, 686}));
}

TEST(Cook, TimeSliceSumsStayExactOverLongRuns) {
    // Frame rates and sample rates with fractions, summed over a minute of frames.
    struct Case {
        double rate;
        double fps;
        int frames;
        int64_t total;
    };
    // The totals are rate x frames / fps: 5994 frames at 59.94 last 100 seconds, giving 4,410,000
    // samples, and 44100.5 x 2 seconds gives 88,201.
    const Case cases[] = {
        {48000, 60, 3600, 2880000},
        {44100, 59.94, 5994, 4410000},
        {1000, 60, 60, 1000},
        {44100.5, 60, 120, 88201},
    };
    for (const auto& c : cases) {
        TimeSlicer slicer;
        int64_t total = 0;
        // A refused slice counts as -1, so it spoils the total instead of passing unnoticed.
        for (int i = 0; i < c.frames; ++i)
            total += slicer.next(c.rate, c.fps).value_or(-1);
        EXPECT_EQ(total, c.total) << c.rate << " at " << c.fps;
    }
    TimeSlicer slicer;
    // Without a positive sample rate or frame rate there is no slice length, so the result is
    // empty rather than 0.
    EXPECT_FALSE(slicer.next(0.0, 60).has_value());
    EXPECT_FALSE(slicer.next(48000, 0.0).has_value());
}

TEST(Cook, SlicesContinueTheStream) {
    Node node("t", testing::fixtureChop());
    node.setPar("Rate", "1000");
    std::vector<float> ramp;
    for (int i = 0; i < 3; ++i) {
        node.cook(60);
        const auto& samples = node.chopOutput().channels[0].samples;
        ramp.insert(ramp.end(), samples.begin(), samples.end());
    }
    ASSERT_EQ(ramp.size(), 50u);  // 16, 17, 17
    // Each ramp sample equals its position in the whole stream, so a gap or a repeat where two
    // slices meet shows up at once. Three frames of 16 2/3 samples make 50.
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(ramp[i], static_cast<float>(i)) << i;
    EXPECT_EQ(node.samplesWritten(), 50);
    EXPECT_EQ(node.chopOutput().sampleRate, 1000.0);
}

TEST(Cook, ANonTimeSlicedCHOPGetsTheSamplesItAsksFor) {
    Node node("t", testing::fixtureChop());
    node.setPar("Timeslice", "off");
    node.setPar("Count", "7");
    node.cook(60);
    // The second cook shows that the count stays at 7 and does not add up over frames.
    node.cook(60);
    EXPECT_FALSE(node.chopGeneralInfo().timeslice);
    EXPECT_EQ(node.chopOutput().numSamples(), 7);
    EXPECT_EQ(node.chopOutput().channels[1].name, "offset");
    EXPECT_EQ(node.chopOutput().channels[1].samples[6], 0.75f);
}

TEST(Cook, ReadsInfoChannelsTableAndTexts) {
    Node node("t", testing::fixtureChop());
    node.setPar("Active", "off");
    node.cook();
    const auto info = node.infoChannels();
    ASSERT_EQ(info.size(), 15u);
    EXPECT_EQ(info[0].name, "cooks");
    EXPECT_EQ(info[0].value, 1.0f);
    EXPECT_EQ(info[1].name, "samples");
    EXPECT_EQ(info[1].value, 800.0f);

    const InfoTable table = node.infoTable();
    ASSERT_TRUE(table.present);
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.cols, 2);
    EXPECT_EQ(table.cells,
              (std::vector<std::vector<std::string>>{{"label", "fixture"}, {"mode", "ramp"}}));

    // Switched off, the CHOP reports an error yet still delivers its channels, filled with zeros.
    EXPECT_EQ(node.error(), "Inactive");
    EXPECT_EQ(node.warning(), "");
    EXPECT_EQ(node.popup(), "Fixture CHOP");
    EXPECT_EQ(node.chopOutput().channels[0].samples[5], 0.0f);  // inactive: silence
}

}  // namespace
}  // namespace qv::host
