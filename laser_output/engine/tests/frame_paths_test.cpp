// A frame is made either at once or in parts while it plays (with the delay lines stepped in
// blocks either way). Both must stream the same bits, whatever the geometry, the settings
// changed between cooks (padding, colour conversion and grid warp among them) and the slice
// sizes: random cases against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

// Polylines partly beyond the square, with colours of any class and random laser point
// attributes; a few have none at all.
LaserGeometry attributedGeometry(FixedRandom& random) {
    LaserGeometry g;
    const int lines = random.below(7);
    for (int line = 0; line < lines; ++line) {
        std::vector<int32_t> indices;
        const int count = 1 + random.below(10);
        for (int i = 0; i < count; ++i) {
            const float x = random.uniform(-1.3f, 1.3f);
            indices.push_back(g.addPoint(x, random.uniform(-1.3f, 1.3f)));
        }
        g.addPolygon(indices, random.chance(0.4f));
    }
    const size_t points = g.points.size();
    const auto values = [&](float lo, float hi) {
        std::vector<float> v(points);
        for (float& f : v)
            f = random.uniform(lo, hi);
        return v;
    };
    const std::array<LaserGeometry::ColorIndex, 3> classes{LaserGeometry::ColorIndex::Point,
                                                           LaserGeometry::ColorIndex::Vertex,
                                                           LaserGeometry::ColorIndex::Primitive};
    if (random.chance(0.8f)) {
        g.colorIndex = classes[static_cast<size_t>(random.below(3))];
        const size_t n = std::max<size_t>(points, g.polygons.size());
        for (size_t i = 0; i < n; ++i) {
            const float r = random.uniform(-0.1f, 1.2f);
            const float green = random.uniform(0, 1);
            g.colors.push_back({r, green, random.uniform(0, 1)});
        }
    }
    if (random.chance(0.7f)) {
        std::vector<float> corner = values(-1, 1);
        for (float& c : corner)
            c = c < -0.3f ? 0.0f : c;
        g.attributes[CornerAttribute] = corner;
    }
    if (random.chance(0.6f))
        g.attributes[CornerHoldAddAttribute] = values(-0.05f, 0.3f);
    if (random.chance(0.4f))
        g.attributes[CornerHoldLookupFactorAttribute] = values(0, 3);
    if (random.chance(0.6f))
        g.attributes[CornerPowerReduceAttribute] = values(-0.5f, 2);
    if (random.chance(0.6f))
        g.attributes[StepSizeFactorAttribute] = values(0, 1.5f);
    if (random.chance(0.5f))
        g.attributes[BrushAttribute] = values(-0.2f, 1.2f);
    if (random.chance(0.6f)) {
        std::vector<int32_t> dgc(points);
        for (int32_t& d : dgc)
            d = random.below(18);
        g.attributes[DgcAttribute] = std::vector<float>(dgc.begin(), dgc.end());
    }
    return g;
}

std::vector<float> randomCurve(FixedRandom& random) {
    std::vector<float> curve(static_cast<size_t>(random.below(40)));
    for (float& v : curve)
        v = random.uniform(0, 1);
    return curve;
}

// Every setting the engine honours except the warp texture, at a rate; times in ms.
LaserParameters randomSettings(FixedRandom& random, int32_t rate) {
    LaserParameters p;
    p.outputRate = rate;
    const double factor = static_cast<double>(192000.0f / static_cast<float>(rate));
    p.stepSize = 0.01 * factor * random.uniform(0.3f, 4);
    p.blankStepSize = 0.01 * factor * random.uniform(0.3f, 4);
    p.minCornerHold = random.uniform(0, 0.3f);
    p.maxCornerHold = random.uniform(0, 0.5f);
    p.cornerHoldCurve = random.chance(0.5f) ? defaultCornerHoldCurve() : randomCurve(random);
    p.powerReducePreDelay = random.uniform(0, 0.15f);
    p.powerReducePostDelay = random.uniform(0, 0.15f);
    p.powerReduceCurve = randomCurve(random);
    p.closedShapeOverlap = random.chance(0.2f) ? 0.0 : random.uniform(0, 0.5f);
    p.dgcPreDelay = random.uniform(0, 0.4f);
    p.dgcPostDelay = random.uniform(0, 1.2f);
    p.dgcOutputDelay = random.uniform(-0.4f, 0.4f);
    const auto blanking = [&random] { return random.chance(0.2f) ? 0.0 : random.uniform(0, 0.3f); };
    p.preBlankOn = blanking();
    p.postBlankOn = blanking();
    p.preBlankOff = blanking();
    p.postBlankOff = blanking();
    p.colorDelay = random.uniform(-0.4f, 0.4f);
    p.brushDelay = random.uniform(-4, 4);
    p.interpolateColors = random.chance(0.7f);
    p.debugBlanking = random.chance(0.1f);
    p.debugTicks = random.chance(0.2f);
    p.debugTickInterval = random.uniform(0.02f, 2);
    p.brightnessCurve = randomCurve(random);
    p.softEdgeEnabled = random.chance(0.3f);
    p.softEdgeWidth = {random.chance(0.3f) ? 0.0 : random.uniform(0, 0.4f),
                       random.uniform(0, 0.4f)};
    p.softEdgeHeight = {random.uniform(0, 0.4f),
                        random.chance(0.3f) ? 0.0 : random.uniform(0, 0.4f)};
    if (random.chance(0.15f)) {
        p.padFps = random.uniform(20, 120);
        p.padPhase = random.uniform(-0.2f, 1.2f);
    }
    // One of two projectors, so that a frame playing on must keep the calibration it started
    // with (setting one up is slow, so there are only two).
    p.colorConversion = random.chance(0.15f);
    if (random.chance(0.5f))
        p.powers = {6000.0, 9000.0, 7000.0, 0.0, 0.0};
    p.gridWarpEnabled = random.chance(0.2f);
    p.gridWarpTexture = p.gridWarpEnabled;
    return p;
}

// A 3 x 2 warp grid of offsets large enough to push samples onto the borders.
WarpGrid warpGrid() {
    static const std::vector<float> texels{0.1f,  -0.05f, 0.0f,  0.2f, -0.3f, 0.0f,
                                           0.05f, 0.05f,  -0.1f, 0.0f, 0.25f, -0.2f};
    return {texels.data(), texels.size() * sizeof(float), 3, 2, 1, true};
}

// One to three long polylines along curves, some closed, with colours and runs between
// corners of every length: a corner at every point, at none, or now and then.
LaserGeometry longLines(FixedRandom& random) {
    LaserGeometry g;
    std::vector<float> corner;
    std::vector<float> stepFactor;
    const int lines = 1 + random.below(3);
    for (int line = 0; line < lines; ++line) {
        const int count = 200 + random.below(3000);
        const float turns = random.uniform(1, 6);
        const float spread = random.uniform(0.2f, 0.9f);
        const int cornerEvery = std::array<int, 3>{
            1, 1000000, 1 + random.below(200)}[static_cast<size_t>(random.below(3))];
        std::vector<int32_t> indices;
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            indices.push_back(g.addPoint(spread * std::cos(a), spread * std::sin(turns * a)));
            g.colors.push_back({random.uniform(0, 1), random.uniform(0, 1), random.uniform(0, 1)});
            corner.push_back(i % cornerEvery == 0 ? 1.0f : 0.0f);
            stepFactor.push_back(random.uniform(0.3f, 1.0f));
        }
        g.addPolygon(indices, random.chance(0.5f));
    }
    g.attributes[CornerAttribute] = corner;
    if (random.chance(0.5f))
        g.attributes[StepSizeFactorAttribute] = stepFactor;
    return g;
}

const std::vector<std::vector<std::string>> kLayouts{
    {"x", "y", "r", "g", "b", "pad0"},
    {"x", "y", "r", "g", "b", "dgc"},
    {"x", "y", "r", "g", "b", "yellow", "pad0"},
    {"x", "y", "r", "g", "b", "l"},
    {"x", "y", "r", "g", "b", "yellow", "l", "dgc"}};

// The position of the first sample whose bits differ, or -1.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

// One cook of n samples by both engines, the second set to make whole frames, the grid offered
// to both while the warp is on: the same bits in every channel.
void cookBoth(LaserPathEngine& lines, LaserPathEngine& whole, const LaserParameters& settings,
              const std::vector<std::string>& layout, int n, GeometrySource* sop) {
    whole.makeFramesWhole(true);
    lines.setParameters(settings);
    whole.setParameters(settings);
    if (settings.gridWarpEnabled) {
        lines.offerGridWarp(warpGrid());
        whole.offerGridWarp(warpGrid());
    }
    StreamChannels a(layout, n);
    StreamChannels b(layout, n);
    ASSERT_TRUE(lines.writeChannels(a.map(), n, sop));
    ASSERT_TRUE(whole.writeChannels(b.map(), n, sop));
    for (const std::string& name : layout) {
        const int k = firstDifference(a[name], b[name]);
        ASSERT_EQ(k, -1) << "channel " << name << ": line by line "
                         << a[name][static_cast<size_t>(k)] << ", whole "
                         << b[name][static_cast<size_t>(k)];
    }
}

TEST(FramePaths, LineByLineStreamsTheBitsOfTheWholeFrame) {
    FixedRandom random(12);
    const std::array<int32_t, 3> rates{48000, 96000, 192000};
    for (int c = 0; c < 300; ++c) {
        const int32_t rate = rates[static_cast<size_t>(random.below(3))];
        const std::vector<std::string>& layout = kLayouts[static_cast<size_t>(random.below(5))];
        auto sop = makeSop(attributedGeometry(random));
        LaserParameters settings = randomSettings(random, rate);
        LaserPathEngine lines;
        LaserPathEngine whole;
        const int cooks = 2 + random.below(7);
        for (int cook = 0; cook < cooks; ++cook) {
            if (cook > 0 && random.chance(0.5f))
                settings = randomSettings(random, rate);
            if (cook > 0 && random.chance(0.2f))
                sop = makeSop(attributedGeometry(random));
            cookBoth(lines, whole, settings, layout, random.below(4001), sop.get());
            ASSERT_FALSE(HasFatalFailure()) << "case " << c << ", cook " << cook;
        }
    }
}

// Long lines are made in parts while they play: the parts joined, across cooks whose settings
// and curves change under the playing frame, are the frame made at once when it began.
TEST(FramePaths, PartsOfLongLinesStreamTheBitsOfTheWholeFrame) {
    FixedRandom random(31);
    const std::array<int32_t, 3> rates{48000, 96000, 192000};
    for (int c = 0; c < 12; ++c) {
        const int32_t rate = rates[static_cast<size_t>(random.below(3))];
        const std::vector<std::string>& layout = kLayouts[static_cast<size_t>(random.below(5))];
        auto sop = makeSop(longLines(random));
        LaserParameters settings = randomSettings(random, rate);
        settings.closedShapeOverlap = random.uniform(0, 2);
        LaserPathEngine lines;
        LaserPathEngine whole;
        for (int cook = 0; cook < 40; ++cook) {
            if (cook > 0 && random.chance(0.3f))
                settings = randomSettings(random, rate);
            cookBoth(lines, whole, settings, layout, random.below(8001), sop.get());
            ASSERT_FALSE(HasFatalFailure()) << "case " << c << ", cook " << cook;
        }
        // The frame being played, made afresh while its line is halfway made in parts.
        EXPECT_EQ(lines.currentFrame(), whole.currentFrame()) << "case " << c;
    }
}

}  // namespace
