/*
 * Runs geometry through a whole LaserPathEngine and checks the samples that writeChannels puts
 * into the output channels. Expected streams are worked out by hand as runs of equal samples, or
 * come from another engine or a FrameBuilder. An engine keeps its place in the current frame from
 * call to call, so slices follow one another, and a frame under way keeps the settings it began
 * with. A drawn frame carries one marker sample, -1 in red, green and blue, by which several tests
 * find its position and length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "laser_output/engine/geometry_reader.h"
#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

// A stretch of equal samples, as worked out by hand: level -1 is the marker's colour.
struct SampleRun {
    int count;
    float x;
    float y;
    float level;
};

struct Expected {
    std::vector<float> x, y, level;
};

Expected expand(const std::vector<SampleRun>& runs) {
    Expected e;
    for (const SampleRun& run : runs) {
        for (int i = 0; i < run.count; ++i) {
            e.x.push_back(run.x);
            e.y.push_back(run.y);
            e.level.push_back(run.level);
        }
    }
    return e;
}

// Compares as many samples as e holds, starting at offset, so the slice must be at least that
// long. Red, green and blue are held to the same level: the hand-made frames are drawn in white.
void expectStream(const StreamChannels& ch, const Expected& e, int offset = 0) {
    for (size_t i = 0; i < e.x.size(); ++i) {
        const size_t k = offset + i;
        SCOPED_TRACE("sample " + std::to_string(k));
        EXPECT_NEAR(ch["x"][k], e.x[i], 1e-6);
        EXPECT_NEAR(ch["y"][k], e.y[i], 1e-6);
        EXPECT_NEAR(ch["r"][k], e.level[i], 1e-6);
        EXPECT_NEAR(ch["g"][k], e.level[i], 1e-6);
        EXPECT_NEAR(ch["b"][k], e.level[i], 1e-6);
    }
}

// Open line (0,0) to (0.5,0) at 48 kHz: marker, 9 + 4 blanking, end hold 2, three steps of
// 0.125, end hold 2, 5 lit and 4 + 2 blanked.
const std::vector<SampleRun> kOpenLineFrame{
    {1, 0.0f, 0.0f, -1.0f},  {9, 0.0f, 0.0f, 0.0f},  {4, 0.0f, 0.0f, 1.0f},   {2, 0.0f, 0.0f, 1.0f},
    {1, 0.125f, 0.0f, 1.0f}, {1, 0.25f, 0.0f, 1.0f}, {1, 0.375f, 0.0f, 1.0f}, {2, 0.5f, 0.0f, 1.0f},
    {5, 0.5f, 0.0f, 1.0f},   {6, 0.5f, 0.0f, 0.0f}};

// The blanked way from (0.5,0) back to (0,0) is four steps of 0.125. The fourth lands on the start
// of the line and is already there as the marker sample of kOpenLineFrame.
const std::vector<SampleRun> kMoveBack{
    {1, 0.375f, 0.0f, 0.0f}, {1, 0.25f, 0.0f, 0.0f}, {1, 0.125f, 0.0f, 0.0f}};

std::unique_ptr<FixedGeometry> openLineSop() {
    return makeSop(polylineGeometry({{{{0.0f, 0.0f}, {0.5f, 0.0f}}, false}}));
}

// A marker needs all three colours below -0.5, halfway between black and -1, so a single negative
// channel does not count as one.
int countMarkers(const StreamChannels& ch, int n) {
    int markers = 0;
    for (int k = 0; k < n; ++k) {
        if (ch["r"][k] < -0.5f && ch["g"][k] < -0.5f && ch["b"][k] < -0.5f)
            ++markers;
    }
    return markers;
}

}  // namespace

TEST(StreamWriter, OpenLineStreamsAcrossSlicesAndReplaysAFrameUsedUpTwice) {
    LaserPathEngine engine;
    engine.setParameters(goldenParameters());
    auto sop = openLineSop();

    StreamChannels first(kRgbChannels, 32);
    // The beam starts at (0,0), where the line begins, so the first frame has no blanked move and
    // 32 samples are exactly one frame.
    ASSERT_TRUE(engine.writeChannels(first.map(), 32, sop.get()));
    expectStream(first, expand(kOpenLineFrame));

    // The next frame starts with the blanked move back; the 40-sample slice uses it up and
    // plays its first 5 samples again.
    StreamChannels second(kRgbChannels, 40);
    ASSERT_TRUE(engine.writeChannels(second.map(), 40, sop.get()));
    std::vector<SampleRun> expected = kMoveBack;
    expected.insert(expected.end(), kOpenLineFrame.begin(), kOpenLineFrame.end());
    expected.insert(expected.end(), kMoveBack.begin(), kMoveBack.end());
    // Samples 36 to 40 of the slice are the frame's first five again: the three moves above, the
    // marker and one blanked sample.
    expected.push_back({1, 0.0f, 0.0f, -1.0f});
    expected.push_back({1, 0.0f, 0.0f, 0.0f});
    expectStream(second, expand(expected));
    EXPECT_EQ(engine.currentFrame().size(), 35u);
}

TEST(StreamWriter, ColorDelayLagsColorsAfterTheLineFillsUp) {
    LaserParameters p = goldenParameters();
    p.colorDelay = 0.1;  // 5 samples at 48 kHz
    LaserPathEngine engine;
    engine.setParameters(p);
    auto sop = openLineSop();
    StreamChannels ch(kRgbChannels, 32);
    ASSERT_TRUE(engine.writeChannels(ch.map(), 32, sop.get()));

    const Expected undelayed = expand(kOpenLineFrame);
    // Until the delay line has filled, the first 5 samples come out undelayed; from sample 5 on,
    // the colour of 5 samples earlier comes out. The marker is therefore seen twice, at 0 and at
    // 5.
    const std::vector<float> head{-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(ch["x"][k], undelayed.x[k]);
        const float r = k < 6 ? head[k] : undelayed.level[k - 5];
        EXPECT_FLOAT_EQ(ch["r"][k], r);
    }
}

TEST(StreamWriter, ClosedSquareWithOverlapMatchesTheHandComputedFrame) {
    LaserParameters p = goldenParameters();
    p.closedShapeOverlap = 0.3;
    LaserPathEngine engine;
    engine.setParameters(p);
    auto sop = makeSop(
        polylineGeometry({{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, true}}));
    StreamChannels ch(kRgbChannels, 111);
    ASSERT_TRUE(engine.writeChannels(ch.map(), 111, sop.get()));
    ASSERT_EQ(engine.currentFrame().size(), 111u);

    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    // The shape is entered on its closing edge, 0.25 before the corner, which is two steps of
    // 0.125. The way there from (0,0) is about 0.559 long, so it takes five steps of (-0.1,-0.05),
    // the fifth carrying the marker. The level then rises by a third per step: 0, 1/3, 2/3 through
    // the corner hold, then 1.
    std::vector<SampleRun> runs{// blanked move from (0,0), then the marker and the blanking holds
                                {1, -0.1f, -0.05f, 0},
                                {1, -0.2f, -0.1f, 0},
                                {1, -0.3f, -0.15f, 0},
                                {1, -0.4f, -0.2f, 0},
                                {1, -0.5f, -0.25f, -1},
                                {13, -0.5f, -0.25f, 0},
                                // overlap lead-in fading up, then the corner at (-0.5,-0.5)
                                {1, -0.5f, -0.25f, 0},
                                {1, -0.5f, -0.375f, third},
                                {10, -0.5f, -0.5f, twoThirds}};
    // A side of length 1 takes 8 steps, and the corners have runs of their own, which leaves 7
    // points between them. The list is symmetric about 0, so the sides drawn towards falling
    // coordinates use it negated.
    const float steps[7] = {-0.375f, -0.25f, -0.125f, 0.0f, 0.125f, 0.25f, 0.375f};
    for (float s : steps)
        runs.push_back({1, s, -0.5f, 1});
    runs.push_back({10, 0.5f, -0.5f, 1});
    for (float s : steps)
        runs.push_back({1, 0.5f, s, 1});
    runs.push_back({10, 0.5f, 0.5f, 1});
    for (float s : steps)
        runs.push_back({1, -s, 0.5f, 1});
    runs.push_back({10, -0.5f, 0.5f, 1});
    for (float s : steps)
        runs.push_back({1, -0.5f, -s, 1});
    // back at the start, then the overlap fading out and the end blanking
    runs.push_back({10, -0.5f, -0.5f, twoThirds});
    // The fade out mirrors the lead-in and reaches 0 at 0.25 along the first side. There the end
    // blanking holds the beam for 5 + 4 + 2 = 11 samples.
    runs.push_back({1, -0.375f, -0.5f, third});
    runs.push_back({1, -0.25f, -0.5f, 0});
    runs.push_back({11, -0.25f, -0.5f, 0});
    const Expected e = expand(runs);
    ASSERT_EQ(e.x.size(), 111u);
    expectStream(ch, e);
}

TEST(StreamWriter, DelayLinesShiftEachChannelGroup) {
    // Two lines on different DGC levels with varying brush, so every channel moves.
    LaserGeometry g = polylineGeometry(
        {{{{-0.5f, 0.0f}, {0.5f, 0.2f}}, false}, {{{0.3f, -0.4f}, {-0.2f, 0.6f}}, false}});
    g.attributes[DgcAttribute] = {1.0f, 1.0f, 5.0f, 5.0f};
    g.attributes[BrushAttribute] = {0.1f, 0.9f, 0.4f, 0.6f};
    auto sop = makeSop(g);
    const std::vector<std::string> all{"x", "y", "r", "g", "b", "l", "dgc"};
    // Longer than the largest shift, 157, so that delayed samples are compared in each case, and
    // longer than the 480 samples that 100 fps gives at 48 kHz.
    const int n = 700;

    // Unpadded, and padded with copies before and after the frame, which go through the
    // lines as the frame's own samples do.
    for (const double padFps : {0.0, 100.0}) {
        SCOPED_TRACE(padFps);
        LaserParameters base = goldenParameters();
        base.colorDelay = 0.0;
        base.brushDelay = 0.0;
        base.dgcOutputDelay = 0.0;
        base.padFps = padFps;
        base.padPhase = 0.5;
        LaserPathEngine reference;
        reference.setParameters(base);
        StreamChannels ref(all, n);
        ASSERT_TRUE(reference.writeChannels(ref.map(), n, sop.get()));

        // The last four numbers are the expected shifts against the undelayed reference, in
        // samples at 48 kHz: 0.1 ms is 4.8, rounded to 5; 3 ms is 144; 0.16 ms is 7.68, rounded to
        // 8. A channel is brought forward by holding the others back. The brush and dgc delays
        // count only when their channel is asked for, so the first two cases show neither.
        struct Case {
            const char* name;
            std::vector<std::string> channels;
            double colorDelay, brushDelay, dgcDelay;
            int position, color, brush, dgc;
        };
        // In "all three" the positions wait for both brush and dgc, 144 + 8 = 152, and the colours
        // 5 more, 157. The brush itself waits only the 8 of the dgc, and the dgc only the 144 of
        // the brush.
        const std::vector<Case> cases{
            {"colours later", kRgbChannels, 0.1, 3.0, -0.16, 0, 5, 0, 0},
            {"positions later", kRgbChannels, -0.1, 3.0, -0.16, 5, 0, 0, 0},
            {"brush earlier", {"x", "y", "r", "g", "b", "l"}, 0.0, 3.0, -0.16, 144, 144, 0, 0},
            {"dgc earlier", {"x", "y", "r", "g", "b", "dgc"}, 0.0, 3.0, -0.16, 8, 8, 0, 0},
            {"all three", all, 0.1, 3.0, -0.16, 152, 157, 8, 144},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LaserParameters p = base;
            p.colorDelay = c.colorDelay;
            p.brushDelay = c.brushDelay;
            p.dgcOutputDelay = c.dgcDelay;
            LaserPathEngine engine;
            engine.setParameters(p);
            StreamChannels ch(c.channels, n);
            ASSERT_TRUE(engine.writeChannels(ch.map(), n, sop.get()));
            const auto check = [&](const std::string& name, int shift) {
                for (int k = 0; k < n; ++k) {
                    // The first samples, up to the length of the shift, come out before the line
                    // has filled and so match their own index in the reference.
                    const int source = k < shift ? k : k - shift;
                    ASSERT_EQ(ch[name][k], ref[name][source]) << name << " at " << k;
                }
            };
            check("x", c.position);
            check("y", c.position);
            check("r", c.color);
            check("b", c.color);
            if (std::find(c.channels.begin(), c.channels.end(), "l") != c.channels.end()) {
                check("l", c.brush);
            }
            if (std::find(c.channels.begin(), c.channels.end(), "dgc") != c.channels.end()) {
                check("dgc", c.dgc);
            }
        }
        // Level 1 and level 5 as the dgc channel carries them.
        EXPECT_FLOAT_EQ(ref["dgc"][0], 0.07813f);
        // Level 5 lies four steps of 0.05625 above level 1. The search compares floats exactly, so
        // the value is written as the float sum, not as a rounded decimal.
        EXPECT_NE(std::find(ref["dgc"].begin(), ref["dgc"].end(), 4 * 0.05625f + 0.07813f),
                  ref["dgc"].end());
    }
}

TEST(StreamWriter, PaddingPlacesItsShareBeforeTheFrameWithThePhaseKeptInRange) {
    // The share before the frame is the phase times the 1600 - 32 = 1568 samples of padding, so
    // 0.25 gives 392. Phases outside 0 to 1 are held at the nearer end, and NaN counts as 0.
    struct Case {
        double phase;
        size_t before;
    };
    // 30 fps at 48 kHz pads the 32-sample frame to 1600.
    const Case cases[] = {{0.25, 392}, {0.0, 0},    {1.0, 1568},
                          {-1.0, 0},   {2.0, 1568}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        LaserParameters p = goldenParameters();
        p.padFps = 30.0;
        p.padPhase = c.phase;
        LaserPathEngine engine;
        engine.setParameters(p);
        auto sop = openLineSop();
        StreamChannels ch(kRgbChannels, 1600);
        ASSERT_TRUE(engine.writeChannels(ch.map(), 1600, sop.get()));
        // The padding belongs to the frame as read back as well as to what is played.
        const std::vector<LaserSample> frame = engine.currentFrame();
        ASSERT_EQ(frame.size(), 1600u);
        for (size_t k = 0; k < frame.size(); ++k) {
            ASSERT_EQ(frame[k].x, ch["x"][k]) << k;
            ASSERT_EQ(frame[k].color.r, ch["r"][k]) << k;
        }
        // The padding holds the frame's first and last positions in black and does not copy the
        // marker, so the whole padded frame has just one, right after the leading share.
        EXPECT_EQ(countMarkers(ch, 1600), 1);
        EXPECT_FLOAT_EQ(ch["r"][c.before], -1.0f);
        for (size_t k = 0; k < c.before; ++k) {
            ASSERT_EQ(ch["x"][k], 0.0f);
            ASSERT_EQ(ch["r"][k], 0.0f);
        }
        for (size_t k = c.before + 32; k < 1600; ++k) {
            ASSERT_EQ(ch["x"][k], 0.5f);
            ASSERT_EQ(ch["r"][k], 0.0f);
        }
    }

    LaserParameters slow = goldenParameters();
    // A frame at 0.5 fps would take 96,000 samples. A rate this low pads nothing at all, and the
    // frame keeps its 32.
    slow.padFps = 0.5;
    LaserPathEngine engine;
    engine.setParameters(slow);
    auto sop = openLineSop();
    StreamChannels ch(kRgbChannels, 10);
    ASSERT_TRUE(engine.writeChannels(ch.map(), 10, sop.get()));
    EXPECT_EQ(engine.currentFrame().size(), 32u);
}

// A frame is padded when it is shorter than 1 / padFps, however many points its lines have:
// 2,000 points that are not corners make a short path, padded to 1,600 samples at 30 fps; 2,000
// corners make a frame longer than that, left as it is.
TEST(StreamWriter, PaddingFollowsTheFramesLengthNotItsPointCount) {
    for (const bool corners : {false, true}) {
        SCOPED_TRACE(corners);
        LaserGeometry g;
        std::vector<int32_t> indices;
        for (int i = 0; i < 2000; ++i)
            indices.push_back(g.addPoint(-0.5f + static_cast<float>(i) / 2000.0f, 0.1f));
        g.addPolygon(indices, false);
        // Without the attribute each of these points is a corner; a value of 0 says it is not.
        if (!corners)
            g.attributes[CornerAttribute].assign(2000, 0.0f);
        const auto sop = makeSop(g);
        // Plays 8,000 samples on a fresh engine. The distance from one marker to the next serves
        // as the frame length, so the slice has to reach the second marker.
        const auto play = [&](double padFps) {
            LaserParameters p = goldenParameters();
            p.padFps = padFps;
            LaserPathEngine engine;
            engine.setParameters(p);
            StreamChannels ch(kRgbChannels, 8000);
            // Not ASSERT_TRUE, because the lambda returns a value and gtest's fatal checks need a
            // function that returns void.
            EXPECT_TRUE(engine.writeChannels(ch.map(), 8000, sop.get()));
            std::vector<int> markers;
            for (int k = 0; k < 8000; ++k) {
                if (ch["r"][k] < -0.5f)
                    markers.push_back(k);
            }
            return std::pair{markers, ch["x"]};
        };
        const auto [padded, paddedX] = play(30.0);
        const auto [unpadded, unpaddedX] = play(0.0);
        ASSERT_GE(padded.size(), 2u);
        if (corners) {
            EXPECT_GT(unpadded[1] - unpadded[0], 1600);
            EXPECT_EQ(paddedX, unpaddedX);
        } else {
            EXPECT_LT(unpadded[1] - unpadded[0], 1600);
            EXPECT_EQ(padded[1] - padded[0], 1600);
        }
    }
}

TEST(StreamWriter, DebugTicksWhitenEveryIntervalButNeverTheMarker) {
    LaserParameters p = goldenParameters();
    p.debugTicks = true;
    p.debugTickInterval = 1.0;  // 48 samples
    p.padFps = 30.0;
    // Aiming at 47.5 instead of 47 leaves room for rounding error in the product with 1568, which
    // could otherwise bring the count down to 46.
    p.padPhase = 47.5 / 1568.0;  // 47 samples before the frame: the marker is sample 48
    LaserPathEngine engine;
    engine.setParameters(p);
    auto sop = openLineSop();
    StreamChannels ch(kRgbChannels, 1600);
    ASSERT_TRUE(engine.writeChannels(ch.map(), 1600, sop.get()));
    ASSERT_FLOAT_EQ(ch["r"][47], -1.0f);
    for (int k = 0; k < 1600; ++k) {
        // Ticks fall on each 48th sample counted from 1: k = 47, 95, 143 and so on. The first of
        // them meets the marker, and there the marker wins.
        const bool tick = (k + 1) % 48 == 0 && k != 47;
        if (tick) {
            EXPECT_EQ(ch["r"][k], 1.0f) << k;
            EXPECT_EQ(ch["b"][k], 1.0f) << k;
        } else if (k >= 48 + 32) {
            // The frame's 32 samples end at 78, so from 80 on there is only blanked padding, which
            // stays dark between ticks.
            EXPECT_EQ(ch["r"][k], 0.0f) << k;
        }
    }
}

TEST(StreamWriter, MissingRequiredChannelWritesNothing) {
    LaserPathEngine engine;
    engine.setParameters(goldenParameters());
    auto sop = openLineSop();
    // Blue is the channel left out. The 99 looked for below is what the channels hold before the
    // call, so finding it in x and in pad0 shows that neither was touched.
    StreamChannels ch({"x", "y", "r", "g", "pad0"}, 8);
    EXPECT_FALSE(engine.writeChannels(ch.map(), 8, sop.get()));
    for (float v : ch["x"])
        EXPECT_EQ(v, 99.0f);
    for (float v : ch["pad0"])
        EXPECT_EQ(v, 99.0f);
}

TEST(StreamWriter, EmptyGeometryWritesSilenceIntoEveryChannel) {
    LaserPathEngine engine;
    engine.setParameters(goldenParameters());
    // Wholly outside the square, and no SOP at all.
    auto outside = makeSop(polylineGeometry({{{{2.0f, 2.0f}, {3.0f, 2.0f}}, false}}));
    // Both entries are cast to the base pointer because the braces need one common type. Having
    // nothing to draw is no failure: the call still returns true, and even dgc gets 0, below the
    // 0.07813 of level 1.
    for (GeometrySource* sop :
         {static_cast<GeometrySource*>(outside.get()), static_cast<GeometrySource*>(nullptr)}) {
        StreamChannels ch({"x", "y", "r", "g", "b", "dgc", "pad0"}, 16);
        ASSERT_TRUE(engine.writeChannels(ch.map(), 16, sop));
        for (const char* name : {"x", "y", "r", "g", "b", "dgc", "pad0"}) {
            for (float v : ch[name])
                EXPECT_EQ(v, 0.0f) << name;
        }
    }
}

TEST(StreamWriter, AbsurdTimesAndStepsStayBoundedAndFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        void (*apply)(LaserParameters&);
    };
    // Case::apply is a plain function pointer, so its lambdas cannot capture. They reach the
    // number under test through this static variable, which needs no capture.
    static double value;
    const Case cases[] = {
        {"huge blanking", [](LaserParameters& p) { p.preBlankOff = p.postBlankOn = value; }},
        {"huge dgc holds", [](LaserParameters& p) { p.dgcPostDelay = value; }},
        {"huge delays",
         [](LaserParameters& p) { p.colorDelay = p.brushDelay = p.dgcOutputDelay = value; }},
        {"huge corner holds", [](LaserParameters& p) { p.maxCornerHold = value; }},
        {"tiny steps", [](LaserParameters& p) { p.stepSize = p.blankStepSize = 1.0 / value; }},
        {"padding",
         [](LaserParameters& p) {
             p.padFps = 30.0;
             p.padPhase = value;
         }},
        {"ticks and power", [](LaserParameters& p) {
             p.debugTicks = true;
             p.debugTickInterval = p.powerReducePreDelay = p.powerReducePostDelay = value;
         }}};
    auto sop = makeSop(polylineGeometry({{{{-0.9f, -0.9f}, {0.9f, 0.8f}, {0.2f, -0.7f}}, true},
                                         {{{0.0f, 0.0f}, {0.5f, 0.5f}}, false}}));
    // In "tiny steps" the reciprocals of these are 1e-300, -1e-300, zero and NaN, so zero and
    // negative step sizes are tried as well.
    for (double v : {1e300, -1e300, inf, -inf, nan}) {
        value = v;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(v));
            LaserParameters p = goldenParameters();
            c.apply(p);
            LaserPathEngine engine;
            engine.setParameters(p);
            const std::vector<std::string> names{"x", "y", "r", "g", "b", "l", "dgc"};
            StreamChannels ch(names, 2000);
            ASSERT_TRUE(engine.writeChannels(ch.map(), 2000, sop.get()));
            // Five seconds at 48 kHz bound every count; a frame stays within a few of them.
            EXPECT_LE(engine.currentFrame().size(), 4u * 240000u);
            for (const auto& name : names) {
                for (float s : ch[name])
                    ASSERT_TRUE(std::isfinite(s)) << name;
            }
        }
    }
}

TEST(StreamWriter, NegativeColorsAndStrongPowerReductionNeverFakeAMarker) {
    struct Case {
        const char* name;
        LaserGeometry::Color color;
        float powerReduce;
    };
    // A colour of -1 in all three channels is just what countMarkers looks for, so it has to come
    // out no lower than black. The same holds for samples under a reduction of 5, far beyond full
    // strength.
    const Case cases[] = {
        {"negative SOP colours", LaserGeometry::Color{-1.0f, -1.0f, -1.0f}, 0.0f},
        {"power reduction above 1", LaserGeometry::Color{1.0f, 1.0f, 1.0f}, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaserGeometry g = polylineGeometry({{{{-0.5f, 0.0f}, {0.5f, 0.0f}}, false}});
        g.colors = {c.color, c.color};
        g.attributes[CornerPowerReduceAttribute] = {c.powerReduce, c.powerReduce};
        auto sop = makeSop(g);
        LaserParameters p = goldenParameters();
        p.maxCornerHold = p.minCornerHold = 1.0;  // long end holds, reduced in their middle
        LaserPathEngine engine;
        engine.setParameters(p);
        StreamChannels ch(kRgbChannels, 500);
        ASSERT_TRUE(engine.writeChannels(ch.map(), 500, sop.get()));
        // The slice runs on into the next frame, which has a marker of its own, so the counting
        // stops at the end of the first. The check below also keeps the loop inside the 500
        // samples.
        const int frameSize = static_cast<int>(engine.currentFrame().size());
        ASSERT_LT(frameSize, 500);
        int negative = 0;
        for (int k = 0; k < frameSize; ++k) {
            if (ch["r"][k] < 0.0f || ch["g"][k] < 0.0f || ch["b"][k] < 0.0f)
                ++negative;
        }
        // One negative sample and one marker together mean that the marker is the only sample
        // below 0.
        EXPECT_EQ(negative, 1);
        EXPECT_EQ(countMarkers(ch, frameSize), 1);
    }
}

// A frame is made line by line while it plays, yet it must come out as built at once with the
// settings of the cook that began it; changed settings show from the next frame on.
TEST(StreamWriter, AFrameKeepsTheSettingsItBeganWithAcrossCooks) {
    auto sop = makeSop(polylineGeometry(
        {{{{0.0f, 0.0f}, {0.5f, 0.0f}}, false}, {{{0.5f, 0.5f}, {-0.5f, 0.5f}}, true}}));
    const LaserParameters first = goldenParameters();
    // The reference frame is built in one go from the same geometry and settings, so each sample
    // the engine streams can be compared for equality.
    FrameBuilder reference;
    reference.setSettings(first, nullptr);
    std::vector<LaserPolyline> lines;
    GeometryReader::read(sop->geometry(), true, lines);
    reference.buildFrame(lines);
    const std::vector<LaserSample> frame = reference.currentFrame();
    ASSERT_GT(frame.size(), 60u);

    LaserPathEngine engine;
    engine.setParameters(first);
    StreamChannels start(kRgbChannels, 10);
    ASSERT_TRUE(engine.writeChannels(start.map(), 10, sop.get()));

    LaserParameters changed = first;
    // Steps, blanking hold, overlap and blanking colour all change, so a new setting that slipped
    // into the running frame would show in the comparison.
    changed.stepSize = 0.05;
    changed.blankStepSize = 0.05;
    changed.preBlankOff = 0.5;
    changed.closedShapeOverlap = 0.0;
    changed.debugBlanking = true;
    engine.setParameters(changed);
    const int rest = static_cast<int>(frame.size()) - 10;
    // One sample more than the frame has left, to catch the first one made with the changed
    // settings.
    StreamChannels tail(kRgbChannels, rest + 1);
    ASSERT_TRUE(engine.writeChannels(tail.map(), rest + 1, sop.get()));
    for (int k = 0; k < rest; ++k) {
        SCOPED_TRACE(k);
        const LaserSample& s = frame[static_cast<size_t>(k + 10)];
        ASSERT_EQ(tail["x"][k], s.x);
        ASSERT_EQ(tail["y"][k], s.y);
        ASSERT_EQ(tail["r"][k], s.color.r);
        ASSERT_EQ(tail["g"][k], s.color.g);
    }
    // The next frame opens with a blanked move, now in the debug colour.
    EXPECT_EQ(tail["r"][rest], 0.5f);
    EXPECT_EQ(tail["g"][rest], 0.0f);
}

// Interpolatecolors decides the colour of the points where a line leaves the square, so a
// change of it reads geometry of an unchanged version afresh for the next frame.
TEST(StreamWriter, AChangeOfColourInterpolationRereadsUnchangedGeometry) {
    // Red inside at x = 0, blue outside at x = 3: the line leaves the square a third of the
    // way, at x = 1, two thirds red and one third blue when interpolated, else red.
    LaserGeometry g = polylineGeometry({{{{0.0f, 0.0f}, {3.0f, 0.0f}}, false}});
    g.colors = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    auto sop = makeSop(g);
    LaserParameters p = goldenParameters();
    LaserPathEngine engine;
    // Engine and geometry source stay the same through all three passes, so only the setting can
    // call for a fresh reading. The third pass checks the way back.
    for (const bool interpolate : {true, false, true}) {
        SCOPED_TRACE(interpolate);
        p.interpolateColors = interpolate;
        engine.setParameters(p);
        // The first sample starts the next frame; the rest plays it to its end.
        StreamChannels first(kRgbChannels, 1);
        ASSERT_TRUE(engine.writeChannels(first.map(), 1, sop.get()));
        const std::vector<LaserSample> frame = engine.currentFrame();
        int lit = 0;
        for (const LaserSample& s : frame) {
            // Border points lie exactly on 1, so x can be compared without tolerance. The red test
            // drops the blanked samples held at the same place.
            if (s.x != 1.0f || s.color.r <= 0.0f)
                continue;
            ++lit;
            EXPECT_NEAR(s.color.r, interpolate ? 2.0f / 3.0f : 1.0f, 1e-6);
            EXPECT_NEAR(s.color.b, interpolate ? 1.0f / 3.0f : 0.0f, 1e-6);
        }
        // The end point's hold of 2 and the Preblankon hold of 5.
        EXPECT_EQ(lit, 7);
        // Playing the frame out lets the next pass begin on a frame boundary; otherwise its first
        // sample would still belong to the frame with the old setting.
        const int rest = static_cast<int>(frame.size()) - 1;
        StreamChannels tail(kRgbChannels, rest);
        ASSERT_TRUE(engine.writeChannels(tail.map(), rest, sop.get()));
    }
}

// The reader's border points bound what the sampler draws between them: through the whole
// stream no sample may leave the square, on either way a frame is made.
TEST(StreamWriter, NoSampleLeavesTheSquareWhateverTheGeometry) {
    FixedRandom random(5);
    LaserGeometry g = hostileGeometry(random, 300);
    // Both ends lie far outside, so a small relative rounding error in the crossing would be large
    // against the square. Braces evaluate left to right, which fixes the order in which the points
    // are added.
    g.addPolygon({g.addPoint(-1e6f, 0.3f), g.addPoint(1e7f, 0.3f)}, false);
    g.addPolygon({g.addPoint(0.5f, -1e9f), g.addPoint(0.5f, 3e9f)}, false);
    auto sop = makeSop(g);
    for (const double padFps : {0.0, 1.0}) {
        SCOPED_TRACE(padFps == 0.0 ? "made line by line" : "made at once, padded");
        LaserParameters p = goldenParameters();
        p.stepSize = p.blankStepSize = 0.01;
        p.padFps = padFps;
        LaserPathEngine engine;
        engine.setParameters(p);
        // The slices run on as one stream of 104,999 samples, so it is cut at uneven places, once
        // for a single sample.
        for (const int n : {30000, 1, 70000, 4999}) {
            StreamChannels ch(kRgbChannels, n);
            ASSERT_TRUE(engine.writeChannels(ch.map(), n, sop.get()));
            for (int k = 0; k < n; ++k) {
                // There is no tolerance here: a value one unit in the last place beyond 1 fails,
                // and so does NaN, which compares false.
                ASSERT_TRUE(std::fabs(ch["x"][k]) <= 1.0f && std::fabs(ch["y"][k]) <= 1.0f)
                    << ch["x"][k] << ", " << ch["y"][k] << " at " << k;
            }
        }
    }
}
