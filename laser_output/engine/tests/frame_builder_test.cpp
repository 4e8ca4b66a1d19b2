/*
 * Builds single frames from small polylines and checks them sample by sample: the holds around
 * each line, the single frame marker and the level changes. The expected indices are sums of hold
 * and step counts that follow from goldenParameters, so changing a default time or step size
 * shifts them. A new builder starts at (0, 0) on level 1, which decides what comes before the
 * first line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

int markerCount(const std::vector<LaserSample>& frame) {
    int n = 0;
    for (const LaserSample& s : frame)
        n += s.color.isFrameMarker() ? 1 : 0;
    return n;
}

// Sets the level at every point, as a float whose fraction the builder drops: 3.7 plays as level 3
// and 16.5 as level 16.
LaserPolyline withDgc(LaserPolyline line, float level) {
    for (std::size_t i = 0; i < line.points.size(); ++i)
        line.attributesAt(i)[DgcAttribute] = level;
    return line;
}

}  // namespace

TEST(FrameBuilder, DgcChangeHoldsReplaceTheMoveBetweenLines) {
    FrameBuilder builder;
    builder.setSettings(goldenParameters(), nullptr);
    const std::vector<LaserPolyline> lines{
        makePolyline({{0, 0}, {0.5f, 0}}, false),
        withDgc(makePolyline({{0.5f, 0.5f}, {-0.5f, 0.5f}}, false), 3.7f)};
    builder.buildFrame(lines);
    const std::vector<LaserSample>& frame = builder.currentFrame();

    // The first line as in the open-line stream (32 samples without the extra blanking).
    const size_t firstEnd = 1 + 9 + 4 + 2 + 3 + 2 + 5 + 4;
    // The highest index read below is firstEnd + 58 = 88, so the frame needs at least 89 samples.
    ASSERT_GT(frame.size(), firstEnd + 58);
    // The level change is 58 dark samples: 10 at the old end on the old level, then 48 at the new
    // start on the new level.
    for (size_t i = firstEnd; i < firstEnd + 10; ++i) {
        EXPECT_EQ(frame[i].x, 0.5f);
        EXPECT_EQ(frame[i].y, 0.0f);
        EXPECT_EQ(frame[i].dgcLevel, 1);
        EXPECT_EQ(frame[i].color.r, 0.0f);
    }
    for (size_t i = firstEnd + 10; i < firstEnd + 58; ++i) {
        EXPECT_EQ(frame[i].x, 0.5f);
        EXPECT_EQ(frame[i].y, 0.5f);
        EXPECT_EQ(frame[i].dgcLevel, 3);
        EXPECT_EQ(frame[i].color.r, 0.0f);
    }
    // Then the second line's Preblankoff hold, with no move samples in between.
    EXPECT_EQ(frame[firstEnd + 58].y, 0.5f);
    EXPECT_EQ(markerCount(frame), 1);
    // 4 postblankon samples plus 2 extra after the last line only.
    for (size_t i = frame.size() - 6; i < frame.size(); ++i) {
        EXPECT_EQ(frame[i].x, -0.5f);
        EXPECT_EQ(frame[i].color.g, 0.0f);
    }
    // The six dark samples end the frame, so the seventh from the end is the last one lit.
    EXPECT_EQ(frame[frame.size() - 7].color.g, 1.0f);
    EXPECT_EQ(builder.lastFrameSample(), frame.back());
}

TEST(FrameBuilder, FirstLineOnAnotherLevelHoldsBeforeTheMarker) {
    FrameBuilder builder;
    builder.setSettings(goldenParameters(), nullptr);
    builder.buildFrame({withDgc(makePolyline({{0.5f, 0.5f}, {-0.5f, 0.5f}}, false), 16.5f)});
    const std::vector<LaserSample>& frame = builder.currentFrame();
    ASSERT_GT(frame.size(), 59u);
    EXPECT_EQ(frame[0].x, 0.0f);  // the previous frame ended at the default (0, 0)
    // Samples 0 to 9 stay on level 1 and samples 10 to 57 hold the new level, which puts the
    // marker at index 58.
    EXPECT_EQ(frame[9].dgcLevel, 1);
    EXPECT_EQ(frame[10].dgcLevel, 16);
    EXPECT_EQ(frame[57].x, 0.5f);
    EXPECT_TRUE(frame[58].color.isFrameMarker());
    EXPECT_EQ(markerCount(frame), 1);
}

TEST(FrameBuilder, MarkerSurvivesAPowerReducedFirstCorner) {
    // With no full-power part, a corner flag copied onto the marker would scale it to 0.
    LaserParameters p = goldenParameters();
    p.powerReducePreDelay = 0.0;
    p.powerReducePostDelay = 0.0;
    FrameBuilder builder;
    builder.setSettings(p, nullptr);
    LaserPolyline line = makePolyline({{0, 0}, {0.5f, 0}}, false);
    for (std::size_t i = 0; i < line.points.size(); ++i)
        line.attributesAt(i)[CornerPowerReduceAttribute] = 1.0f;
    builder.buildFrame({line});
    const std::vector<LaserSample>& frame = builder.currentFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame[0].color.r, -1.0f);
    EXPECT_FALSE(frame[0].isCorner);
    EXPECT_EQ(frame[0].cornerPowerReduce, 0.0f);
    EXPECT_EQ(markerCount(frame), 1);
}

TEST(FrameBuilder, DebugBlankingColorsEachHold) {
    LaserParameters p = goldenParameters();
    p.debugBlanking = true;
    FrameBuilder builder;
    builder.setSettings(p, nullptr);
    builder.buildFrame({makePolyline({{0.5f, 0}, {0.5f, 0.5f}}, false)});
    const std::vector<LaserSample>& f = builder.currentFrame();
    // move 3, marker, preoff 9, postoff 4, drawn 2 + 3 + 2, preon 5, postoff 4 + 2
    ASSERT_EQ(f.size(), 3u + 1 + 9 + 4 + 7 + 5 + 6);
    const LaserColor red{0.5f, 0, 0, 0, 0, 0};
    const LaserColor green{0, 0.5f, 0, 0, 0, 0};
    // The 35 samples run: move 0 to 2, marker 3, preoff 4 to 12, postoff 13 to 16, drawn 17 to 23,
    // preon 24 to 28, postblankon with its extra 29 to 34. The checks read the first sample of
    // each run. The move has 3 samples because 0.5 in steps of 0.125 has three points between its
    // ends.
    EXPECT_EQ(f[0].color, red);
    EXPECT_TRUE(f[3].color.isFrameMarker());
    EXPECT_EQ(f[4].color, red);
    EXPECT_EQ(f[13].color, green);
    EXPECT_EQ(f[17].color, green);
    EXPECT_EQ(f[24].color, green);
    EXPECT_EQ(f[29].color, red);
}

TEST(FrameBuilder, ZeroBlankingTimesLeaveMovesMarkerAndDrawing) {
    LaserParameters p = goldenParameters();
    p.preBlankOff = p.postBlankOff = p.preBlankOn = p.postBlankOn = 0.0;
    FrameBuilder builder;
    builder.setSettings(p, nullptr);
    // The line starts at (0, 0), where the builder already is, so no move samples come before the
    // marker.
    builder.buildFrame({makePolyline({{0, 0}, {0.5f, 0}}, false)});
    // marker, end hold 2, three steps, end hold 2; no extra without a postblankon hold.
    EXPECT_EQ(builder.currentFrame().size(), 1u + 7u);
}
