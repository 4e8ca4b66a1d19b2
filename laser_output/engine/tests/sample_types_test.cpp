/*
 * Checks the small value types used by the laser engine, and how the engine reports a colour setup
 * it cannot use. Colours, delay lines and sample counts are compared with fixed results, and the
 * delay line also runs against QueueDelayLine over a long random sequence. The last test passes
 * settings to one LaserPathEngine in a deliberate order, because its error carries over from call
 * to call. Each test builds its own objects.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "laser_output/engine/sample_count.h"
#include "testing/laser_output/engine_fixture.h"
#include "testing/laser_output/queue_delay_line.h"

using namespace qv::laser;

TEST(SampleTypes, ColorOperationsKeepTheBrush) {
    const LaserColor c{0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    LaserColor marker = c.makeFrameMarker();
    EXPECT_EQ(marker, (LaserColor{-1, -1, -1, 0, 0, 0.7f}));
    EXPECT_TRUE(marker.isFrameMarker());
    marker.clearFrameMarker();
    EXPECT_EQ(marker, (LaserColor{0, 0, 0, 0, 0, 0.7f}));
    EXPECT_EQ(c.blacked(), (LaserColor{0, 0, 0, 0, 0, 0.7f}));
    // Halving a float only changes its exponent, so 0.3f * 0.5f is exactly 0.15f. The brush is not
    // scaled.
    EXPECT_EQ(c.scaled(0.5f), (LaserColor{0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.7f}));
    // A marker needs -1 in red, green and blue alike; two of the three are not enough.
    EXPECT_FALSE((LaserColor{-1, -1, 0, 0, 0, 0}).isFrameMarker());

    LaserParameters p;
    p.debugBlanking = true;
    FrameBuilder builder;
    builder.setSettings(p, nullptr);
    EXPECT_EQ(builder.blankedColor(c), (LaserColor{0.5f, 0, 0, 0, 0, 0}));
    EXPECT_EQ(builder.litColor(c), (LaserColor{0, 0.5f, 0, 0, 0, 0}));
}

TEST(SampleTypes, DelayLineStepsFillUpAndShrink) {
    DelayLine<int> line;
    std::vector<int> out;
    // While the line fills up, each value comes straight back. The fourth call then returns the 1
    // from three steps earlier.
    for (int v = 1; v <= 6; ++v)
        out.push_back(line.delayValue(3, v));
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 1, 2, 3}));

    // Zero and negative lengths bypass the line: the input is returned and the size stays 3.
    EXPECT_EQ(line.delayValue(0, 42), 42);
    EXPECT_EQ(line.delayValue(-4, 43), 43);
    EXPECT_EQ(line.size(), 3u);

    DelayLine<int> five;
    for (int v = 1; v <= 5; ++v)
        five.delayValue(10, v);
    // The line holds 1 to 5 when the length falls to 2. Taking in 6 leaves 5 and 6, and the result
    // is 4, the value two steps back.
    EXPECT_EQ(five.delayValue(2, 6), 4);
    EXPECT_EQ(five.size(), 2u);
    EXPECT_EQ(five.delayValue(2, 7), 5);

    // A shorter length over no values at all takes no step and drops nothing.
    DelayLine<int> kept;
    for (int v = 1; v <= 4; ++v)
        kept.delayValue(4, v);
    std::vector<int> none;
    kept.delay(2, none, none);
    // Had the empty block shrunk the line to 3 and 4, it would be filling up again here and return
    // 5.
    EXPECT_EQ(kept.delayValue(4, 5), 1);
}

TEST(SampleTypes, DelayLineMatchesAQueueWhileItsLengthChangesSteppedSingleOrInBlocks) {
    QueueDelayLine<int> queue;
    DelayLine<int> line;
    std::mt19937 random(11);
    std::uniform_int_distribution<long> length(-3, 300);
    // Blocks shorter and longer than the line, stepped in bulk.
    std::uniform_int_distribution<int> block(0, 700);
    long n = 5;
    int v = 0;
    while (v < 60000) {
        if (v % 3 == 0)
            n = length(random);
        std::vector<int> values(static_cast<size_t>(block(random)));
        std::vector<int> expected;
        for (int& value : values) {
            value = v++;
            expected.push_back(queue.delayValue(n, value));
        }
        // Even block sizes, 0 included, use the bulk call and odd ones single steps, so both forms
        // work in turn on the same stored values.
        if (values.size() % 2 == 0) {
            std::vector<int> out(values.size());
            line.delay(n, values, out);
            values = out;
        } else {
            for (int& value : values)
                value = line.delayValue(n, value);
        }
        ASSERT_EQ(values, expected) << "n " << n;
        ASSERT_EQ(line.size(), queue.size());
    }
}

TEST(SampleTypes, MillisecondsBecomeSaturatedSampleCounts) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ms;
        int32_t rate;
        int32_t samples;
    };
    // Counts round to the nearest sample: 0.185 ms at 48000 is 8.88 and gives 9. They stop at five
    // seconds' worth, 240000 at 48000, and a rate of 1e9 gets no further than 960000. NaN gives 0.
    const Case cases[] = {
        {0.185, 48000, 9},
        {0.074, 48000, 4},
        {0.11, 48000, 5},
        {1.0, 48000, 48},
        {-0.16, 48000, -8},
        {0.1, 48000, 5},
        {3.0, 48000, 144},
        {0.2, 96000, 19},
        {1e300, 48000, 240000},
        {inf, 192000, 960000},
        {-inf, 48000, -240000},
        {std::numeric_limits<double>::quiet_NaN(), 48000, 0},
        {1e9, 1'000'000'000, 960000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(msToSampleCount(c.ms, c.rate), c.samples) << c.ms << " at " << c.rate;
    }
    // This one clamps at 0 from below and truncates, so 3.9 gives 3.
    EXPECT_EQ(saturatingCount(-3.0, 10), 0);
    EXPECT_EQ(saturatingCount(3.9, 10), 3);
    EXPECT_EQ(saturatingCount(1e30, 10), 10);
}

TEST(SampleTypes, ParametersCopiesKeepTheirCurves) {
    LaserParameters a;
    EXPECT_EQ(a.outputRate, 48000);
    EXPECT_EQ(a.wavelengths[3], 577);
    EXPECT_EQ(a.powers[4], 5000.0);
    EXPECT_DOUBLE_EQ(a.dgcOutputDelay, -0.16);
    EXPECT_TRUE(a.interpolateColors);
    EXPECT_EQ(a.targetColorSpace.primaryValues(), (std::array<double, 9>{}));
    a.brightnessCurve = {0.5f};
    LaserParameters b = a;
    b.brightnessCurve = {1.0f};
    EXPECT_EQ(a.brightnessCurve[0], 0.5f);
}

TEST(SampleTypes, ColorSetupErrorStaysUntilTheSettingsChange) {
    LaserParameters p;
    p.colorConversion = true;
    p.powers = {0, 0, 0, 6000, 5000};
    LaserPathEngine engine;
    engine.setParameters(p);
    ASSERT_TRUE(engine.hasError());
    EXPECT_EQ(engine.errorText(),
              "Invalid wavelength / power configuration for wavelengths=638, 525, 445.");
    // Passing equal settings again must not lose the error.
    engine.setParameters(p);
    EXPECT_TRUE(engine.hasError());

    LaserParameters off = p;
    off.colorConversion = false;
    engine.setParameters(off);
    engine.setParameters(p);
    EXPECT_TRUE(engine.hasError());

    p.powers = {8000, 8000, 8000, 6000, 5000};
    engine.setParameters(p);
    EXPECT_FALSE(engine.hasError());
}
