#include "laser_output/engine/polyline_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "laser_output/color/color_calibration.h"
#include "laser_output/engine/frame_channels.h"
#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

LaserSample at(float x, float y) {
    return LaserSample(x, y, 1, {1, 1, 1, 0, 0, 0}, 1, 1.0);
}

PolylineSampler goldenSampler(const LaserParameters& p = goldenParameters()) {
    PolylineSampler sampler;
    sampler.setSettings(p, nullptr);
    return sampler;
}

std::vector<LaserSample> pointsOf(const PolylineSampler& sampler, const LaserPolyline& line,
                                  int32_t level) {
    std::vector<LaserSample> points;
    sampler.pointSamples(line, level, points);
    return points;
}

// The sampler makes a line's path in parts as it plays. These make the whole path at once, the
// plain way, from the sampler's public steps: the reference the parts are checked against.

// The samples resampled between corners at `step` (scaled by each run's factor).
std::vector<LaserSample> resampled(PolylineSampler& sampler, const std::vector<LaserSample>& points,
                                   double step) {
    std::vector<LaserSample> path;
    if (points.size() < 2)
        return points;
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].isCorner || i == points.size() - 1) {
            const std::span<const LaserSample> run(points.data() + start, i - start + 1);
            sampler.arcSample(run, step * points[start].stepFactor, true, path, path.size());
            start = i;
        }
    }
    return path;
}

// A closed path retraces `overlap` of its end before its start and of its start after its end,
// both fading in from dark along the brightness curve (unless debug blanking shows them).
void addClosedOverlap(const PolylineSampler& sampler, std::vector<LaserSample>& path, double step,
                      double overlap) {
    const std::size_t c = path.size();
    if (!(overlap >= 0.00001) || c <= 4)
        return;
    const double o = std::min(overlap, static_cast<double>(c - 1) * step * 0.5);
    const std::size_t k = static_cast<std::size_t>(std::min(std::ceil(o / step), double(c - 1)));
    if (k == 0)
        return;
    std::vector<LaserSample> result(path.end() - static_cast<std::ptrdiff_t>(k), path.end() - 1);
    result.insert(result.end(), path.begin(), path.end());
    result.insert(result.end(), path.begin() + 1, path.begin() + static_cast<std::ptrdiff_t>(k));
    path = std::move(result);
    if (sampler.settings().debugBlanking)
        return;
    for (std::size_t i = 0; i < k; ++i) {
        const float h = PolylineSampler::curveLookup(sampler.settings().brightnessCurve,
                                                     static_cast<float>(i) / static_cast<float>(k));
        path[i].color.scale(h);
        path[path.size() - 1 - i].color.scale(h);
    }
}

}  // namespace

TEST(PolylineSampler, ArcSampleSpreadsNewSamplesEvenlyAlongTheRun) {
    struct Case {
        std::vector<LaserSample> run;
        double step;
        bool withEnds;
        std::vector<std::pair<float, float>> expected;
    };
    const Case cases[] = {
        {{at(0, 0), at(0.5f, 0)},
         0.125,
         true,
         {{0, 0}, {0.125f, 0}, {0.25f, 0}, {0.375f, 0}, {0.5f, 0}}},
        {{at(0, 0), at(0.5f, 0)}, 0.2, true, {{0, 0}, {0.5f / 3, 0}, {1.0f / 3, 0}, {0.5f, 0}}},
        {{at(0, 0), at(0.5f, 0)}, 0.125, false, {{0.125f, 0}, {0.25f, 0}, {0.375f, 0}}},
        // The positions walk across a bend in the run.
        {{at(0, 0), at(0.5f, 0), at(0.5f, 0.5f)},
         0.25,
         true,
         {{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0.5f, 0.5f}}},
        // Shorter than one step: nothing new.
        {{at(0, 0), at(0.05f, 0)}, 0.125, false, {}},
        {{at(0.3f, 0.3f)}, 0.125, true, {{0.3f, 0.3f}}},
    };
    PolylineSampler engine = goldenSampler();
    for (const Case& c : cases) {
        std::vector<LaserSample> out;
        engine.arcSample(c.run, c.step, c.withEnds, out, out.size());
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.expected[i].first, 1e-6);
            EXPECT_NEAR(out[i].y, c.expected[i].second, 1e-6);
        }
    }
}

TEST(PolylineSampler, ArcSampleOnARunTooShortToNormaliseStaysOnTheRun) {
    // Shorter than 0.00001 with a smaller step still: the segment search stops at the last
    // segment and the new samples sit at its start.
    PolylineSampler engine = goldenSampler();
    const std::vector<LaserSample> run{at(0, 0), at(4e-6f, 0), at(8e-6f, 0)};
    std::vector<LaserSample> out;
    engine.arcSample(run, 1.5e-6, true, out, out.size());
    ASSERT_EQ(out.size(), 2u + 5u);
    for (size_t i = 1; i + 1 < out.size(); ++i)
        EXPECT_EQ(out[i].x, 4e-6f);
}

TEST(PolylineSampler, CornerHoldsFollowTheAngleAndTheAttributes) {
    PolylineSampler engine = goldenSampler();
    struct Case {
        float angle;
        float add, factor;  // NaN: missing
        int expected;
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {90.0f, none, none, 10},   // 0.1997 ms: floor(9.5856 + 0.5)
        {180.0f, none, none, 2},   // curve[0] = 0: 0.05 ms
        {0.0f, none, none, 10},    // curve[999] = 1: 0.2 ms
        {180.0f, 1.0f, none, 50},  // 1.05 ms
        {180.0f, none, 2.0f, 5},   // 0.1 ms
        {180.0f, -5.0f, none, 1},
    };
    for (const Case& c : cases) {
        PointAttributes p;
        if (!std::isnan(c.add))
            p[CornerHoldAddAttribute] = c.add;
        if (!std::isnan(c.factor))
            p[CornerHoldLookupFactorAttribute] = c.factor;
        EXPECT_EQ(engine.cornerHoldSamples(c.angle, p), c.expected) << c.angle;
    }
}

TEST(PolylineSampler, TurnBackCornersGetTheLongestHold) {
    // A -> B -> A turns back on itself: angle 0. Rounding can put the cosine just above 1.
    PolylineSampler engine = goldenSampler();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        const float ax = coordinate(random), ay = coordinate(random);
        const float bx = coordinate(random), by = coordinate(random);
        const LaserPolyline line = makePolyline({{ax, ay}, {bx, by}, {ax, ay}}, false);
        const std::vector<LaserSample> points = pointsOf(engine, line, 1);
        ASSERT_EQ(points[1].holdCount, 10) << ax << " " << ay << " " << bx << " " << by;
    }
}

TEST(PolylineSampler, PointSamplesReadAttributesAndHandleDegenerateClosedLines) {
    PolylineSampler engine = goldenSampler();
    LaserPolyline line = makePolyline({{0, 0}, {0.5f, 0}, {0.5f, 0.5f}}, false);
    line.attributesAt(1)[CornerAttribute] = 0.0f;
    line.attributesAt(1)[StepSizeFactorAttribute] = 0.001f;
    line.attributesAt(1)[BrushAttribute] = 3.0f;
    line.attributesAt(2)[StepSizeFactorAttribute] = 4.0f;
    const std::vector<LaserSample> s = pointsOf(engine, line, 3);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(s[0].isCorner);
    EXPECT_FALSE(s[1].isCorner);
    EXPECT_EQ(s[1].holdCount, 1);
    EXPECT_DOUBLE_EQ(s[1].stepFactor, 0.01);
    EXPECT_DOUBLE_EQ(s[2].stepFactor, 1.0);
    EXPECT_EQ(s[1].color.brush, 1.0f);
    EXPECT_EQ(s[2].dgcLevel, 3);

    // A closed line of fewer than two points has only itself as neighbour.
    LaserPolyline single;
    single.closed = true;
    single.points.resize(1);
    ASSERT_EQ(pointsOf(engine, single, 1).size(), 1u);
    single.points.clear();
    EXPECT_TRUE(pointsOf(engine, single, 1).empty());
    EXPECT_TRUE(engine.sampleLine(single, 1).empty());
}

TEST(PolylineSampler, NonCornerPointsDoNotEndARun) {
    PolylineSampler engine = goldenSampler();
    LaserPolyline line = makePolyline({{0, 0}, {0.3f, 0}, {0.5f, 0}}, false);
    line.attributesAt(1)[CornerAttribute] = 0.0f;
    const std::vector<LaserSample> path = resampled(engine, pointsOf(engine, line, 1), 0.125);
    // One run of length 0.5: the ends and three samples at 0.125 spacing, none at 0.3.
    ASSERT_EQ(path.size(), 5u);
    for (const LaserSample& s : path)
        EXPECT_NE(s.x, 0.3f);
    EXPECT_EQ(path[0].holdCount, 2);
    EXPECT_EQ(path[4].holdCount, 2);
}

TEST(PolylineSampler, CurveLookupClampsPositionAndIndex) {
    const std::vector<float> ramp{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const std::vector<float>* curve;
        float t, expected;
    };
    const std::vector<float> empty;
    const Case cases[] = {{&empty, 0.3f, 0.3f}, {&empty, nan, 0.0f},  {&empty, 2.0f, 1.0f},
                          {&ramp, 0.3f, 0.25f}, {&ramp, 1.0f, 1.0f},  {&ramp, -1.0f, 0.0f},
                          {&ramp, nan, 0.0f},   {&ramp, 0.99f, 0.75f}};
    for (const Case& c : cases) {
        EXPECT_EQ(PolylineSampler::curveLookup(*c.curve, c.t), c.expected) << c.t;
    }

    // 16777219 rounds up to 16777220 in single precision: one past the last entry.
    std::vector<float> longCurve(16777220, 0.0f);
    longCurve.back() = 0.75f;
    EXPECT_EQ(PolylineSampler::curveLookup(longCurve, 1.0f), 0.75f);
}

TEST(PolylineSampler, ClosedOverlapRetracesAndFadesOnlyForAPositiveOverlap) {
    PolylineSampler engine = goldenSampler();
    const LaserPolyline square =
        makePolyline({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, true);
    const std::vector<LaserSample> path = resampled(engine, pointsOf(engine, square, 1), 0.125);
    ASSERT_EQ(path.size(), 33u);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double overlap : {-0.3, nan, 0.0, 0.000001}) {
        std::vector<LaserSample> p = path;
        addClosedOverlap(engine, p, 0.125, overlap);
        EXPECT_EQ(p, path) << overlap;
    }

    std::vector<LaserSample> p = path;
    addClosedOverlap(engine, p, 0.125, 0.3);
    ASSERT_EQ(p.size(), 37u);
    EXPECT_EQ(p[0].x, path[30].x);
    EXPECT_EQ(p[0].y, path[30].y);
    EXPECT_EQ(p[36].x, path[2].x);
    const float fades[3] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(p[i].color.r, fades[i]);
        EXPECT_FLOAT_EQ(p[36 - i].color.g, fades[i]);
    }
    EXPECT_EQ(p[3].color.r, 1.0f);

    // Debug blanking adds the retrace without fading it.
    LaserParameters debug = goldenParameters();
    debug.debugBlanking = true;
    PolylineSampler debugEngine = goldenSampler(debug);
    std::vector<LaserSample> d = path;
    addClosedOverlap(debugEngine, d, 0.125, 0.3);
    ASSERT_EQ(d.size(), 37u);
    EXPECT_EQ(d[0].color.r, 1.0f);

    // A closed shape of four samples or fewer gets no overlap.
    std::vector<LaserSample> small(path.begin(), path.begin() + 4);
    addClosedOverlap(engine, small, 0.125, 0.3);
    EXPECT_EQ(small.size(), 4u);
}

TEST(PolylineSampler, ExpandHoldsReducesPowerInTheMiddleOfACornerHold) {
    // Pre 0.053 ms = 3 samples, post 0.09 ms = 4 samples at 48 kHz.
    struct Case {
        float strength;
        float reduced;  // colour of copies 3, 4 and 5
        std::vector<float> curve = {0.0f};
        float colour = 1.0f;  // red, also of the copies at full power
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    // Even without reduction a curve value that is not finite makes the factor NaN, which
    // the clamp at 0 turns dark. A factor above 1 on the largest colour stays the largest
    // float rather than turning infinite.
    const Case cases[] = {{1.0f, 0.0f},
                          {0.5f, 0.5f},
                          {0.0f, 1.0f},
                          {-1.0f, 2.0f},
                          {3.0f, 0.0f},
                          {0.0f, 0.0f, {nan}},
                          {0.0f, 0.0f, {inf}},
                          {0.0f, 1.0f, {0.25f, 0.75f}},
                          {-1.0f, largest, {0.0f}, largest},
                          {-2.0f, 0.75f, {0.0f}, 0.25f},
                          {-largest, largest, {0.0f}, 2.0f}};
    for (const Case& c : cases) {
        LaserParameters p = goldenParameters();
        p.powerReduceCurve = c.curve;
        PolylineSampler engine = goldenSampler(p);
        LaserSample corner = at(0.1f, 0.2f);
        corner.color.r = c.colour;
        corner.isCorner = true;
        corner.holdCount = 10;
        corner.cornerPowerReduce = c.strength;
        const std::vector<LaserSample> samples{corner, at(0, 0)};
        std::vector<LaserSample> out;
        engine.expandHolds(samples, out, out.size());
        // The streamed frame holds the same colours in its channels.
        FrameChannels part;
        engine.expandHolds(samples, part, 0);
        ASSERT_EQ(out.size(), 11u);
        ASSERT_EQ(part.size(), 11u);
        for (int q = 0; q < 10; ++q) {
            const float expected = q >= 3 && q < 6 ? c.reduced : c.colour;
            // Exact: the largest float and infinity are one unit in the last place apart.
            EXPECT_EQ(out[q].color.r, expected) << c.strength << " copy " << q;
            EXPECT_EQ(part.r()[q], expected) << c.strength << " streamed copy " << q;
            EXPECT_EQ(out[q].holdCount, 1);
        }
        EXPECT_EQ(out[10].color.r, 1.0f);
    }
}

// A hold that meets the most samples one frame may hold (5 s: 240000 at 48 kHz) is cut there.
// Its reduction still follows the curve over the hold's whole length, and touches only the
// copies that were made.
TEST(PolylineSampler, AHoldCutAtTheFrameLimitIsReducedOnlyWhereItWasMade) {
    LaserParameters p = goldenParameters();
    // Pre 3 and post 4 samples at 48 kHz; the curve reads i / 100 at trunc(100 f).
    p.powerReducePreDelay = 0.053;
    p.powerReducePostDelay = 0.09;
    std::vector<float> percent(101);
    for (int i = 0; i <= 100; ++i)
        percent[static_cast<std::size_t>(i)] = static_cast<float>(i) / 100.0f;
    p.powerReduceCurve = percent;
    constexpr int32_t kLimit = 240000;
    struct Case {
        int32_t hold;
        int32_t room;
        std::vector<float> colours;
    };
    const Case cases[] = {
        // 20 copies, d = 13, cut after 8: f = k / 13 for copies 3 + k, trunc(100 k / 13).
        {20, 8, {1, 1, 1, 0.0f, 0.07f, 0.15f, 0.23f, 0.30f}},
        // A hold of the whole limit cut to its first copy, which runs at full power.
        {kLimit, 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        PolylineSampler sampler = goldenSampler(p);
        LaserSample corner = at(0.1f, 0.2f);
        corner.isCorner = true;
        corner.holdCount = c.hold;
        corner.cornerPowerReduce = 1.0f;
        const std::vector<LaserSample> samples{corner};
        const std::size_t counted = static_cast<std::size_t>(kLimit - c.room);
        std::vector<LaserSample> out;
        sampler.expandHolds(samples, out, counted);
        FrameChannels part;
        sampler.expandHolds(samples, part, counted);
        ASSERT_EQ(out.size(), c.colours.size());
        ASSERT_EQ(part.size(), c.colours.size());
        for (std::size_t q = 0; q < out.size(); ++q) {
            EXPECT_FLOAT_EQ(out[q].color.r, c.colours[q]) << "copy " << q;
            EXPECT_FLOAT_EQ(part.r()[q], c.colours[q]) << "streamed copy " << q;
        }
    }
}

TEST(PolylineSampler, ConvertedColoursStayWithinTheFloatRange) {
    // A "yellow" diode at 400 nm renders a faint white with a negative blue share, which a blue
    // of 1e-300 mW turns into a blue level of about -2.2e299: far beyond the float range.
    LaserParameters p = goldenParameters();
    p.colorConversion = true;
    ColorCalibration calibration;
    ASSERT_TRUE(calibration.setup(
        {.yellowWavelength = 400, .rgbPowers = {8000.0, 8000.0, 1e-300}, .cyanPower = 0.0}));
    const DriveLevels levels = calibration.xyzToLaser(calibration.rgbToXyz(0, 0, 0)).levels;
    ASSERT_LT(levels.blue, -1e299);

    PolylineSampler sampler;
    sampler.setSettings(p, &calibration);
    LaserPolyline line = makePolyline({{0, 0}, {0.5f, 0}}, false);
    for (LaserPoint& point : line.points)
        point = {point.x, point.y, 0.0f, 0.0f, 0.0f};
    const std::vector<LaserSample> points = pointsOf(sampler, line, 1);
    ASSERT_EQ(points.size(), 2u);
    for (const LaserSample& s : points) {
        EXPECT_EQ(s.color.b, -kLargestColorValue);
        // Levels within the range keep their value.
        EXPECT_EQ(s.color.yellow, static_cast<float>(levels.yellow));
        EXPECT_GT(s.color.yellow, 0.0f);
    }
}

// A line is made in parts of any size from a table of its runs; joined, the parts are its
// path made at once from the steps above (points, resampling, closed overlap, holds), the
// first sample given at the start included.
TEST(PolylineSampler, LinesMadeInPartsAreThePathMadeAtOnce) {
    FixedRandom random(17);
    for (int c = 0; c < 60; ++c) {
        LaserParameters p = goldenParameters();
        p.stepSize = random.uniform(0.002f, 0.2f);
        p.closedShapeOverlap = random.chance(0.2f) ? 0.0 : random.uniform(0, 1.5f);
        p.interpolateColors = random.chance(0.7f);
        p.debugBlanking = random.chance(0.1f);
        std::vector<float> fade(static_cast<size_t>(random.below(30)));
        for (float& v : fade)
            v = random.uniform(0, 1);
        p.brightnessCurve = fade;
        p.powerReduceCurve = {0.0f, 0.5f, 1.0f};

        LaserPolyline line;
        line.closed = random.chance(0.6f);
        const int count = 2 + random.below(c < 10 ? 8 : 2000);
        const int cornerEvery = std::array<int, 3>{
            1, 1000000, 1 + random.below(100)}[static_cast<size_t>(random.below(3))];
        const float turns = random.uniform(1, 5);
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            LaserPoint q;
            q.x = 0.8f * std::cos(a);
            q.y = 0.8f * std::sin(turns * a);
            q.r = random.uniform(0, 1);
            PointAttributes qa;
            qa[CornerAttribute] = i % cornerEvery == 0 ? 1.0f : 0.0f;
            qa[CornerPowerReduceAttribute] = random.uniform(0, 1);
            if (random.chance(0.3f))
                qa[StepSizeFactorAttribute] = random.uniform(0.2f, 1);
            line.points.push_back(q);
            line.attributes.push_back(qa);
        }
        if (line.closed) {
            line.points.push_back(line.points.front());
            line.attributes.push_back(line.attributes.front());
        }

        PolylineSampler sampler = goldenSampler(p);
        std::vector<LaserSample> path = resampled(sampler, pointsOf(sampler, line, 3), p.stepSize);
        if (line.closed)
            addClosedOverlap(sampler, path, p.stepSize, p.closedShapeOverlap);
        std::vector<LaserSample> whole;
        sampler.expandHolds(path, whole, 0);

        const LaserSample* first = sampler.startLine(line, 3);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(*first, path.front()) << "case " << c;
        std::vector<LaserSample> parts;
        const size_t budget = 1 + static_cast<size_t>(random.below(3000));
        // Each part stops once it holds the budget: one point's hold may run past it.
        size_t calls = 0;
        for (bool done = false; !done; ++calls) {
            const size_t before = parts.size();
            done = sampler.continueLine(parts, budget);
            ASSERT_LE(parts.size() - before, budget + 64) << "case " << c;
        }
        ASSERT_EQ(parts.size(), whole.size()) << "case " << c;
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(parts[i], whole[i]) << "case " << c << ", sample " << i;
        EXPECT_LE(calls, whole.size() / budget + 2) << "case " << c;

        // Parts of one piece each end at every boundary there is, among them the ends of the
        // closed overlap's stretches, after which the next part must find its run afresh.
        if (whole.size() > 20000)
            continue;
        ASSERT_NE(sampler.startLine(line, 3), nullptr);
        std::vector<LaserSample> pieces;
        while (!sampler.continueLine(pieces, 1)) {
        }
        ASSERT_EQ(pieces, whole) << "case " << c;
    }
}

// A long open line is scanned for its runs as it is made: parts that end anywhere along it, and
// a start again over a line made only in part, still give the path made at once.
TEST(PolylineSampler, LongOpenLineScannedAsItIsMadeIsThePathMadeAtOnce) {
    LaserParameters p = goldenParameters();
    p.stepSize = 0.0003;
    p.powerReduceCurve = {0.0f, 0.5f, 1.0f};
    for (const bool withAttributes : {false, true}) {
        LaserPolyline line;
        constexpr int kPoints = 6000;
        for (int i = 0; i < kPoints; ++i) {
            const float a = 6.2831853f * 3.0f * static_cast<float>(i) / kPoints;
            const float r = 0.2f + 0.7f * static_cast<float>(i) / kPoints;
            LaserPoint q;
            q.x = r * std::cos(a);
            q.y = r * std::sin(a);
            line.points.push_back(q);
            if (withAttributes) {
                // Runs of several points, some at a smaller step.
                PointAttributes qa;
                qa[CornerAttribute] = i % 7 == 0 ? 1.0f : 0.0f;
                if (i % 5 == 0)
                    qa[StepSizeFactorAttribute] = 0.5f;
                line.attributes.push_back(qa);
            }
        }
        PolylineSampler sampler = goldenSampler(p);
        const std::vector<LaserSample> path =
            resampled(sampler, pointsOf(sampler, line, 1), p.stepSize);
        std::vector<LaserSample> whole;
        sampler.expandHolds(path, whole, 0);
        // Long enough that the scan stops and goes on many times.
        ASSERT_GT(path.size(), 30000u);

        for (const std::size_t budget : {std::size_t{1}, std::size_t{700}, std::size_t{5000}}) {
            ASSERT_NE(sampler.startLine(line, 1), nullptr);
            std::vector<LaserSample> parts;
            while (!sampler.continueLine(parts, budget)) {
            }
            ASSERT_EQ(parts.size(), whole.size()) << "budget " << budget;
            ASSERT_TRUE(parts == whole) << "budget " << budget;
        }

        // Started again over the same line after a few parts: the scan so far is kept.
        ASSERT_NE(sampler.startLine(line, 1), nullptr);
        std::vector<LaserSample> some;
        for (int part = 0; part < 3; ++part)
            sampler.continueLine(some, 2048);
        ASSERT_NE(sampler.startLine(line, 1, true), nullptr);
        std::vector<LaserSample> again;
        EXPECT_TRUE(sampler.continueLine(again, SIZE_MAX));
        ASSERT_TRUE(again == whole) << "with attributes: " << withAttributes;
    }
}

// A long closed line starts from the end of its path, which its overlap retraces first, made
// from its last runs, and is scanned as it is made; a line whose runs might reach the frame's
// limit, whose overlap spans more points than the scan runs ahead, or whose path is short, is
// scanned whole first. Either way, in parts of any size and started again part way, it is the
// path made at once.
TEST(PolylineSampler, LongClosedLineIsThePathMadeAtOnceWhereverItStarts) {
    struct Case {
        bool withAttributes;
        int cornerEvery;
        double overlap;
        double step;
        int32_t rate;
        bool debugBlanking;
    };
    const Case cases[] = {
        {false, 1, 0.15, 0.0003, 48000, false},
        {false, 1, 0.0003, 0.0003, 48000, false},
        {false, 1, 0.00035, 0.0003, 48000, false},
        {false, 1, 1.5, 0.0003, 48000, false},
        {false, 1, 0.15, 0.0003, 48000, true},
        {false, 1, 0.0, 0.0003, 48000, false},
        {false, 1, std::nan(""), 0.0003, 48000, false},
        {true, 7, 0.15, 0.002, 48000, false},
        {true, 7, 0.15, 0.0003, 48000, false},
        // One run through every point.
        {true, 1000000, 0.15, 0.002, 48000, false},
        // Long enough to reach the frame's limit.
        {false, 1, 0.15, 0.0001, 8000, false},
        // Few points: a short path.
        {false, 1, 0.15, 0.01, 48000, false},
    };
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const Case& t = cases[c];
        LaserParameters p = goldenParameters();
        p.stepSize = t.step;
        p.outputRate = t.rate;
        p.closedShapeOverlap = t.overlap;
        p.debugBlanking = t.debugBlanking;
        p.brightnessCurve = {0.2f, 0.5f, 0.9f};
        p.powerReduceCurve = {0.0f, 0.5f, 1.0f};
        LaserPolyline line;
        line.closed = true;
        const int points = t.step >= 0.01 ? 3000 : 6000;
        for (int i = 0; i < points; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
            LaserPoint q;
            q.x = 0.8f * std::cos(a);
            q.y = 0.8f * std::sin(3.0f * a);
            q.g = static_cast<float>(i % 10) / 10.0f;
            line.points.push_back(q);
            if (t.withAttributes) {
                PointAttributes qa;
                qa[CornerAttribute] = i % t.cornerEvery == 0 ? 1.0f : 0.0f;
                if (i % 5 == 0)
                    qa[StepSizeFactorAttribute] = 0.5f;
                line.attributes.push_back(qa);
            }
        }
        line.points.push_back(line.points.front());
        if (t.withAttributes)
            line.attributes.push_back(line.attributes.front());

        PolylineSampler sampler = goldenSampler(p);
        std::vector<LaserSample> path = resampled(sampler, pointsOf(sampler, line, 1), p.stepSize);
        addClosedOverlap(sampler, path, p.stepSize, p.closedShapeOverlap);
        std::vector<LaserSample> whole;
        sampler.expandHolds(path, whole, 0);

        for (const std::size_t budget : {std::size_t{1}, std::size_t{700}, std::size_t{5000}}) {
            const LaserSample* first = sampler.startLine(line, 1);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(*first, path.front()) << "case " << c;
            std::vector<LaserSample> parts;
            while (!sampler.continueLine(parts, budget)) {
            }
            ASSERT_EQ(parts.size(), whole.size()) << "case " << c << ", budget " << budget;
            ASSERT_TRUE(parts == whole) << "case " << c << ", budget " << budget;
        }

        // Started again over the same line after a few parts: the scan so far is kept.
        ASSERT_NE(sampler.startLine(line, 1), nullptr);
        std::vector<LaserSample> some;
        for (int part = 0; part < 3; ++part)
            sampler.continueLine(some, 2048);
        const LaserSample* first = sampler.startLine(line, 1, true);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(*first, path.front()) << "case " << c;
        std::vector<LaserSample> again;
        EXPECT_TRUE(sampler.continueLine(again, SIZE_MAX));
        ASSERT_TRUE(again == whole) << "case " << c;
    }
}
