/*
 * Checks two corrections made to the samples of a frame: dimming towards the borders, and moving
 * positions by a grid of offsets. Both are tried on single positions with known results, inside a
 * LaserPathEngine, and over a whole FrameChannels, which must agree bit for bit with a calculation
 * made one sample at a time. A grid reaches GridWarpMap in two steps: offer hands over a view of
 * the caller's memory, and apply or consumeDownload reads it, so that memory must stay valid in
 * between. Random inputs come from fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "laser_output/engine/grid_warp_map.h"
#include "laser_output/engine/soft_edge.h"
#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A warp grid of w x h texels of two floats, as a download delivers it.
struct GridFixture {
    uint32_t width;
    uint32_t height;
    std::vector<float> values;
    bool twoFloats = true;

    // The view points into values without owning them, so the fixture must stay alive, and values
    // must not be resized, until the map has read it. The size is in bytes: 2 x 2 texels are 8
    // floats, or 32 bytes.
    WarpGrid grid() const {
        return {values.data(), values.size() * sizeof(float), width, height, 1, twoFloats};
    }
};

// Offers the grid, as a cook would, then warps an empty frame so that it is read.
GridWarpMap loadedMap(const GridFixture& fixture) {
    GridWarpMap map;
    map.offer(fixture.grid());
    std::vector<LaserSample> none;
    // The read has to happen before returning, because callers pass temporary fixtures whose
    // memory is gone by the next statement.
    map.apply(none);
    return map;
}

LaserParameters softEdgeParameters() {
    LaserParameters p = goldenParameters();
    p.softEdgeEnabled = true;
    return p;
}

}  // namespace

// Widths are in position units, and the ramps of the two axes multiply: at (-0.95, 0.97) they are
// 0.05 / 0.1 = 0.5 and 0.03 / 0.1 = 0.3, which gives 0.15. A width of 0 turns the fade off at that
// border, so y = 0.99 keeps its full brightness when both heights are 0.
TEST(SoftEdge, FadesTowardsEachBorderWithItsOwnWidth) {
    struct Case {
        std::array<double, 2> width, height;
        float x, y, factor;
    };
    const std::array<double, 2> all{0.1, 0.1};
    const Case cases[] = {
        {all, all, -0.95f, 0.0f, 0.5f},        {all, all, -0.95f, 0.97f, 0.15f},
        {all, all, -1.0f, 0.0f, 0.0f},         {all, all, 0.95f, 0.0f, 0.5f},
        {all, all, 0.0f, -0.95f, 0.5f},        {all, all, 0.0f, 1.0f, 0.0f},
        {all, all, 0.5f, 0.5f, 1.0f},          {{0.1, 0}, {0, 0}, -0.95f, 0.0f, 0.5f},
        {{0.1, 0}, {0, 0}, 0.95f, 0.0f, 1.0f}, {{0.1, 0}, {0, 0}, 0.0f, 0.99f, 1.0f},
    };
    const LaserColor white{1, 1, 1, 1, 1, 0.3f};
    for (const Case& c : cases) {
        LaserParameters p = softEdgeParameters();
        p.softEdgeWidth = c.width;
        p.softEdgeHeight = c.height;
        const LaserColor out = SoftEdge(p).apply(white, c.x, c.y);
        EXPECT_NEAR(out.r, c.factor, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(out.cyan, c.factor, 1e-6);
        EXPECT_EQ(out.brush, 0.3f);
    }

    LaserParameters p = softEdgeParameters();
    const LaserColor marker = white.makeFrameMarker();
    // The factor in this corner is 0. Applied to the marker it would turn its -1 values into 0,
    // and the marker would no longer be recognised.
    EXPECT_EQ(SoftEdge(p).apply(marker, -1.0f, -1.0f), marker);

    // The factor goes through the brightness curve before it scales the colour, so a curve of all
    // ones cancels the fade even at the border itself.
    p.brightnessCurve = std::vector<float>(1000, 1.0f);
    EXPECT_EQ(SoftEdge(p).apply(white, -1.0f, 0.0f).r, 1.0f);
    EXPECT_EQ(SoftEdge(p).apply(white, -0.95f, 0.0f).r, 1.0f);

    p.softEdgeEnabled = false;
    EXPECT_EQ(SoftEdge(p).apply(white, -1.0f, 0.0f), white);
}

TEST(GridWarp, LookupIsBilinearWithRowZeroAtTheBottom) {
    // dx of texel (i, j) is i + 2j; dy is 0.
    const GridWarpMap map = loadedMap({2, 2, {0, 0, 1, 0, 2, 0, 3, 0}});
    ASSERT_TRUE(map.isValid());
    struct Case {
        float x, y, dx;
    };
    // The centre averages all four texels: (0 + 1 + 2 + 3) / 4 = 1.5. The position (5, -5) is
    // clamped to the corner (1, -1) and gives 1.
    for (const Case c : {Case{-1, -1, 0}, Case{1, -1, 1}, Case{-1, 1, 2}, Case{1, 1, 3},
                         Case{0, 0, 1.5f}, Case{5, -5, 1}}) {
        EXPECT_FLOAT_EQ(map.lookup(c.x, c.y).first, c.dx) << c.x << ", " << c.y;
    }
    EXPECT_EQ(map.lookup(kNaN, 0.0f), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(map.lookup(0.0f, kNaN), (std::pair{0.0f, 0.0f}));

    // A single texel has no neighbour to blend with, so its offset holds over the whole square.
    const GridWarpMap one = loadedMap({1, 1, {0.25f, -0.5f}});
    EXPECT_EQ(one.lookup(0.7f, -0.2f), (std::pair{0.25f, -0.5f}));
}

TEST(GridWarp, BadDownloadsNeverWarpOrReadPastTheirData) {
    const float inf = std::numeric_limits<float>::infinity();
    // The two components of a texel are judged separately: a dx of NaN or infinity reads as 0
    // while the dy beside it keeps its value.
    const GridWarpMap map = loadedMap({2, 1, {kNaN, 0.5f, inf, 0.25f}});
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.lookup(-1, 0), (std::pair{0.0f, 0.5f}));
    EXPECT_EQ(map.lookup(1, 0), (std::pair{0.0f, 0.25f}));

    // Described as 4 x 4 but only 2 x 2 delivered.
    EXPECT_FALSE(loadedMap({4, 4, std::vector<float>(8, 0.1f)}).isValid());

    // A download in another format than the one asked for invalidates a good grid.
    GridWarpMap warp = loadedMap({1, 1, {0.1f, 0.1f}});
    ASSERT_TRUE(warp.isValid());
    // Four floats are more than the two that a 1 x 1 grid needs, so the data is not short; it is
    // the flag that marks the format as wrong.
    const GridFixture wrong{1, 1, {0.1f, 0.1f, 0.0f, 0.0f}, false};
    warp.offer(wrong.grid());
    std::vector<LaserSample> frame{LaserSample()};
    warp.apply(frame);
    EXPECT_FALSE(warp.isValid());
    // The earlier grid would have moved the sample to 0.1. It must not live on after the refused
    // download.
    EXPECT_EQ(frame[0].x, 0.0f);
}

// A download is the host's memory for the cook that offers it: read once into the map's own
// grid, never again, whatever that memory holds by the next frame.
TEST(GridWarp, ADownloadIsReadOnceAndItsGridKeptUntilTheNext) {
    GridFixture host{1, 1, {0.25f, 0.0f}};
    GridWarpMap map;
    map.offer(host.grid());
    std::vector<LaserSample> first{LaserSample()};
    map.apply(first);
    EXPECT_EQ(first[0].x, 0.25f);

    // The host has used the memory again; no new download is offered.
    host.values[0] = -0.5f;
    std::vector<LaserSample> second{LaserSample()};
    map.apply(second);
    EXPECT_EQ(second[0].x, 0.25f);
    EXPECT_FALSE(map.consumeDownload()) << "the download was offered again";
    EXPECT_TRUE(map.isValid());
}

TEST(GridWarp, WarpsFramesWithTheGridOfferedWhenTheFrameIsMade) {
    // dx = 0.1 everywhere on a 2 x 2 grid.
    const std::vector<float> values{0.1f, 0, 0.1f, 0, 0.1f, 0, 0.1f, 0};
    const GridFixture delivered{2, 2, values};
    WarpGrid offered;  // nothing downloaded yet
    auto sop = makeSop(polylineGeometry({{{{0.0f, 0.0f}, {0.95f, 0.0f}}, false}}));
    LaserParameters p = goldenParameters();
    p.gridWarpEnabled = true;
    p.gridWarpTexture = true;
    LaserParameters plain = goldenParameters();

    LaserPathEngine engine;
    LaserPathEngine reference;
    reference.setParameters(plain);
    // The grid is offered before writeChannels because a frame built during that call uses the
    // grid known by then. Both engines write the same n samples, which keeps them at the same
    // frame for the comparison.
    const auto cook = [&](int n) {
        engine.setParameters(p);
        engine.offerGridWarp(offered);
        StreamChannels a(kRgbChannels, n), b(kRgbChannels, n);
        ASSERT_TRUE(engine.writeChannels(a.map(), n, sop.get()));
        ASSERT_TRUE(reference.writeChannels(b.map(), n, sop.get()));
    };
    const auto expectWarped = [&](bool warped) {
        const auto& f = engine.currentFrame();
        const auto& r = reference.currentFrame();
        ASSERT_EQ(f.size(), r.size());
        for (size_t i = 0; i < f.size(); ++i) {
            // The end point at 0.95 would land on 1.05 and is held at the border, 1.
            const float x = warped ? std::min(r[i].x + 0.1f, 1.0f) : r[i].x;
            ASSERT_FLOAT_EQ(f[i].x, x) << i;
            ASSERT_EQ(f[i].y, r[i].y);
            ASSERT_EQ(f[i].color, r[i].color);
        }
    };
    // The first cook writes exactly these 36 samples, one whole frame, so the second has to start
    // a new one. With fewer, its 10 samples could still come from the frame built without a grid.
    const size_t frameSize = 1 + 9 + 4 + 2 + 7 + 2 + 5 + 6;
    cook(static_cast<int>(frameSize));
    expectWarped(false);
    offered = delivered.grid();
    cook(10);  // builds the next frame with the delivered grid
    expectWarped(true);
    EXPECT_TRUE(engine.gridWarpMap().isValid());

    // Switched off: the grid is kept but frames are not warped.
    p.gridWarpEnabled = false;
    engine.setParameters(p);
    StreamChannels a(kRgbChannels, 100), b(kRgbChannels, 100);
    // Ten samples of the current frame are already written, so 26 remain. A hundred more run past
    // them and force a frame to be built with the warp off.
    ASSERT_TRUE(engine.writeChannels(a.map(), 100, sop.get()));
    ASSERT_TRUE(reference.writeChannels(b.map(), 100, sop.get()));
    expectWarped(false);
    EXPECT_TRUE(engine.gridWarpMap().isValid());
}

TEST(SoftEdge, AppliesToEveryBuiltSampleButTheMarker) {
    LaserParameters p = softEdgeParameters();
    LaserPathEngine engine;
    engine.setParameters(p);
    // The path lies inside the fade of the left border, where (x + 1) / 0.1 climbs from 0 to 1.
    auto sop = makeSop(polylineGeometry({{{{-1.0f, 0.0f}, {-0.9f, 0.0f}}, false}}));
    StreamChannels ch(kRgbChannels, 64);
    ASSERT_TRUE(engine.writeChannels(ch.map(), 64, sop.get()));
    const auto& frame = engine.currentFrame();
    int markers = 0;
    for (const LaserSample& s : frame) {
        if (s.color.isFrameMarker()) {
            ++markers;
            EXPECT_EQ(s.color.r, -1.0f);
        } else {
            // This is an upper bound only, since a sample may be darker for other reasons, such as
            // blanking. At x = -0.95 red may reach 0.5. The max keeps the bound from going
            // negative if x lies slightly below -1.
            EXPECT_LE(s.color.r, std::max(0.0f, (s.x + 1.0f) / 0.1f) + 1e-5f);
        }
    }
    EXPECT_EQ(markers, 1);
}

namespace {

// Comparing bits tells -0 from 0 and lets identical NaNs match; the == operator does the opposite
// in both cases.
uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Positions over the square and beyond it, with the values that compare oddly among them.
std::vector<std::pair<float, float>> testPositions(std::mt19937& random, std::size_t count) {
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {kNaN, inf, -inf, -0.0f, 0.0f, -1.0f, 1.0f, -0.9f, 0.9f, 1.5f};
    std::uniform_real_distribution<float> coordinate(-1.2f, 1.2f);
    std::uniform_int_distribution<int> pick(0, 39);
    const auto one = [&]() {
        // Ten of the forty picks select a special value, so about a quarter of the coordinates are
        // special and 7 in 16 positions have at least one.
        const int k = pick(random);
        return k < 10 ? special[k] : coordinate(random);
    };
    std::vector<std::pair<float, float>> positions(count);
    for (auto& p : positions)
        p = {one(), one()};
    return positions;
}

}  // namespace

TEST(SoftEdge, AWholeFrameDimsEachSampleAsTheSampleAlone) {
    std::mt19937 random(3);
    const auto positions = testPositions(random, 1000);
    const float big = std::numeric_limits<float>::max();
    // An ordinary colour, a frame marker, a colour with -1 in only two of the marker's three
    // channels, and one with the largest floats, a NaN and a negative zero.
    const LaserColor colors[] = {{0.5f, 0.25f, 1.0f, 0.75f, 0.0f, 0.3f},
                                 {-1.0f, -1.0f, -1.0f, 0.5f, 0.0f, 0.3f},
                                 {-1.0f, 0.5f, -1.0f, -0.0f, 0.0f, 0.3f},
                                 {big, -big, kNaN, -0.0f, 0.0f, 0.3f}};
    struct Case {
        std::array<double, 2> width, height;
        // Curves whose gain at factor 1 is 1, below it and above it.
        std::vector<float> curve;
    };
    const Case cases[] = {
        {{0.1, 0.1}, {0.1, 0.1}, {0.0f, 1.0f}},
        {{0.2, 0.0}, {0.0, 0.05}, {0.0f, 0.8f}},
        {{0.0, 0.3}, {0.3, 0.0}, {0.5f, 2.0f}},
        // Widths whose thresholds round to the borders themselves.
        {{1e-9, 1e-9}, {1e-9, 1e-9}, {0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        LaserParameters p = softEdgeParameters();
        p.softEdgeWidth = c.width;
        p.softEdgeHeight = c.height;
        p.brightnessCurve = c.curve;
        const SoftEdge edge(p);
        FrameChannels frame;
        std::vector<LaserColor> expected;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // Long stretches inside every edge, as frames have them, between the others.
            const auto [x, y] = i % 300 < 200 ? std::pair{0.1f, -0.2f} : positions[i];
            const LaserColor color = colors[i % 4];
            frame.push_back(LaserSample(x, y, 1, color, 1, 1.0));
            expected.push_back(edge.apply(color, x, y));
        }
        edge.apply(frame);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const LaserSample s = frame.shown(i);
            const float got[] = {s.color.r, s.color.g, s.color.b, s.color.yellow, s.color.brush};
            const float want[] = {expected[i].r, expected[i].g, expected[i].b, expected[i].yellow,
                                  expected[i].brush};
            for (std::size_t k = 0; k < 5; ++k) {
                ASSERT_EQ(bitsOf(got[k]), bitsOf(want[k]))
                    << "sample " << i << " at " << s.x << ", " << s.y << " field " << k;
            }
        }
    }
}

TEST(GridWarp, AWholeFrameMovesEachSampleByTheBilinearOffsetOfItsOwnDownload) {
    // The lookup as first written, on the download itself: corners clamped at the far sides,
    // a texel that is not finite read as 0, a NaN position not moved.
    const auto reference = [](const GridFixture& f, float x, float y) {
        // The size test guards the subtractions below: with a width of 0, width - 1 would wrap
        // round to 4294967295. Adding 0.0f turns -0 into 0, just as adding an offset of 0 does, so
        // the bits agree.
        if (f.width == 0 || f.height == 0 || std::isnan(x) || std::isnan(y))
            return std::pair{x + 0.0f, y + 0.0f};
        const auto texel = [&f](uint32_t i, uint32_t j, int k) {
            const float v = f.values[2 * (j * f.width + i) + static_cast<uint32_t>(k)];
            return std::isfinite(v) ? v : 0.0f;
        };
        // Maps -1..1 to 0..width - 1: with width 5, x = 0 gives 2. The clamp also brings
        // infinities and positions outside the square to the edge texels.
        const float gx = static_cast<float>(f.width - 1) * std::clamp((x + 1) * 0.5f, 0.f, 1.f);
        const float gy = static_cast<float>(f.height - 1) * std::clamp((y + 1) * 0.5f, 0.f, 1.f);
        const uint32_t x0 = static_cast<uint32_t>(std::floor(gx));
        const uint32_t y0 = static_cast<uint32_t>(std::floor(gy));
        // At x = 1 on a grid 5 wide, x0 is already 4. Without the limit, column 5 would be read,
        // which is the start of the next row or past the data.
        const uint32_t x1 = std::min(f.width - 1, x0 + 1);
        const uint32_t y1 = std::min(f.height - 1, y0 + 1);
        const float fx = gx - static_cast<float>(x0);
        const float fy = gy - static_cast<float>(y0);
        float d[2];
        for (int k = 0; k < 2; ++k) {
            // Blends along x in both rows, then between the rows. The order of the float
            // operations decides the last bits, so rewriting this as a weighted sum could break
            // the exact comparison below.
            const float top = texel(x0, y0, k) + (texel(x1, y0, k) - texel(x0, y0, k)) * fx;
            const float bottom = texel(x0, y1, k) + (texel(x1, y1, k) - texel(x0, y1, k)) * fx;
            d[k] = top + (bottom - top) * fy;
        }
        return std::pair{x + d[0], y + d[1]};
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> offset(-0.3f, 0.3f);
    const auto grid = [&](uint32_t w, uint32_t h) {
        GridFixture f{w, h, std::vector<float>(std::size_t{2} * w * h)};
        for (float& v : f.values)
            v = offset(random);
        return f;
    };
    GridFixture withBadTexels = grid(4, 3);
    // Index 5 is the dy of texel (2, 0), and 22 is the dx of texel (3, 2), the last one.
    withBadTexels.values[5] = kNaN;
    withBadTexels.values[22] = std::numeric_limits<float>::infinity();
    // A second layer, which is never read.
    GridFixture layered = grid(3, 2);
    // One 3 x 2 layer takes 12 floats. The other 12 hold 5, far above the 0.3 limit of the random
    // offsets, so reading one would show up clearly.
    layered.values.resize(24, 5.0f);
    // The last grid has no columns: the map must accept it as valid and yet move nothing.
    const GridFixture grids[] = {grid(1, 1),    grid(2, 2), grid(5, 3),          grid(1, 4),
                                 withBadTexels, layered,    {0, 3, {0.5f, 0.5f}}};
    const auto positions = testPositions(random, 700);
    for (const GridFixture& f : grids) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        GridWarpMap map;
        WarpGrid download = f.grid();
        // Picks out layered by its place in the array, since grid() always states a depth of 1. If
        // the array is reordered, this index must follow.
        download.depth = &f == &grids[5] ? 2 : 1;
        map.offer(download);
        // Takes in the download explicitly, because this test calls warp directly instead of
        // apply.
        ASSERT_TRUE(map.consumeDownload());
        ASSERT_TRUE(map.isValid());
        FrameChannels frame;
        for (const auto& [x, y] : positions)
            frame.push_back(LaserSample(x, y, 1, LaserColor{}, 1, 1.0));
        map.warp(frame);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const auto [x, y] = positions[i];
            const auto [rx, ry] = reference(f, x, y);
            const LaserSample s = frame.shown(i);
            // The warp keeps positions inside the square, so the reference is clamped too. A NaN
            // passes through std::clamp unchanged, because both of its comparisons are false.
            ASSERT_EQ(bitsOf(s.x), bitsOf(std::clamp(rx, -1.0f, 1.0f))) << x << ", " << y;
            ASSERT_EQ(bitsOf(s.y), bitsOf(std::clamp(ry, -1.0f, 1.0f))) << x << ", " << y;
        }
    }
}
