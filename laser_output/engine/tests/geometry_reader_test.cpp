/*
 * Checks how GeometryReader::read turns the polygons of a LaserGeometry into polylines confined to
 * the square from -1 to 1 in x and y. The tests build a geometry by hand or at random, many of
 * them pass it through makeSop, and the lines read back are compared with written-out shapes, with
 * a second read, or with an independent clip in double precision. A polygon that stays inside
 * keeps its closed flag and repeats its first point at the end; one that is cut comes out as open
 * pieces. Colours and point attributes are followed through the same path, two tests carrying the
 * lines on into PolylineSampler and FrameBuilder.
 */
#include "laser_output/engine/geometry_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/polyline_sampler.h"
#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

using Points = std::vector<std::pair<float, float>>;

// Starts from an empty vector on each call, so the result cannot depend on an earlier read. Tests
// about reused storage call GeometryReader::read directly instead.
std::vector<LaserPolyline> readLines(const LaserGeometry& geometry, bool interpolateColors) {
    std::vector<LaserPolyline> lines;
    GeometryReader::read(geometry, interpolateColors, lines);
    return lines;
}

// Serves both as input and as expected output, with one difference: a closed input lists each
// vertex once, while a closed expected line must also list the repeated first point at its end.
struct Shape {
    bool closed;
    Points points;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The result holds one polygon that visits the points in the order given, without colours or
// attributes. Tests that need those add them afterwards, one value per point in the same order.
LaserGeometry geometryOf(const Shape& shape) {
    LaserGeometry g;
    std::vector<int32_t> indices;
    for (const auto& [x, y] : shape.points)
        indices.push_back(g.addPoint(x, y));
    g.addPolygon(indices, shape.closed);
    return g;
}

// A failed ASSERT here only returns from this helper; the calling test goes on with its next case.
// A tolerance of 0 demands equal coordinates.
void expectPolylines(const std::vector<LaserPolyline>& got, const std::vector<Shape>& expected,
                     double tolerance = 1e-6) {
    // The sizes must agree before the loops run, since they index `expected` by positions in
    // `got`.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("polyline " + std::to_string(i));
        EXPECT_EQ(got[i].closed, expected[i].closed);
        ASSERT_EQ(got[i].points.size(), expected[i].points.size());
        for (size_t j = 0; j < got[i].points.size(); ++j) {
            EXPECT_NEAR(got[i].points[j].x, expected[i].points[j].first, tolerance) << j;
            EXPECT_NEAR(got[i].points[j].y, expected[i].points[j].second, tolerance) << j;
        }
    }
}

// The border counts as inside. A NaN coordinate fails, because every comparison with NaN is false.
bool inSquare(const LaserPoint& p) {
    return p.x >= -1.0f && p.x <= 1.0f && p.y >= -1.0f && p.y <= 1.0f;
}

// The part of the segment a-b inside the square, by parametric clipping in double precision:
// its two ends, or nothing when it misses the square.
std::vector<std::pair<double, double>> exactClip(std::pair<float, float> a,
                                                 std::pair<float, float> b) {
    const double x0 = a.first, y0 = a.second;
    const double dx = double{b.first} - x0, dy = double{b.second} - y0;
    double t0 = 0.0, t1 = 1.0;
    // Each pair stands for one border (left, right, bottom, top): the point at parameter t is
    // inside it while t * p <= q. For (0, 0) to (2, 0) the right border gives p = 2 and q = 1, so
    // t1 becomes 0.5 and the far end lands on x = 1.
    for (const auto& [p, q] : {std::pair{-dx, x0 + 1.0}, std::pair{dx, 1.0 - x0},
                               std::pair{-dy, y0 + 1.0}, std::pair{dy, 1.0 - y0}}) {
        // The segment runs parallel to this border, so no t crosses it and dividing by p would be
        // meaningless. A negative q means the whole segment lies outside; otherwise this border
        // sets no limit.
        if (p == 0.0) {
            if (q < 0.0)
                return {};
            continue;
        }
        // A negative p means the segment comes in across this border, so the crossing can only
        // raise the start t0; a positive p means it goes out, which can only lower the end t1.
        if (p < 0.0)
            t0 = std::max(t0, q / p);
        else
            t1 = std::min(t1, q / p);
    }
    // Only t0 > t1 is a miss. A segment that touches the square in a single point has t0 == t1 and
    // yields that point twice.
    if (t0 > t1)
        return {};
    return {{x0 + t0 * dx, y0 + t0 * dy}, {x0 + t1 * dx, y0 + t1 * dy}};
}

}  // namespace

TEST(GeometryReader, ClipsPolygonsToTheDrawableSquare) {
    struct Case {
        const char* name;
        Shape input;
        std::vector<Shape> expected;
    };
    const Points square{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // The expected border points follow from the crossing: (2, 0) to (0, 0.5) meets x = 1 halfway,
    // hence (1, 0.25). When a closed polygon is cut, its piece starts where the outline comes back
    // in and runs on through vertex 0, so the seam at vertex 0 does not split it.
    const std::vector<Case> cases{
        {"closed square inside",
         {true, square},
         {{true, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}}}},
        {"open square inside", {false, square}, {{false, square}}},
        {"leaves and comes back",
         {false, {{0, 0}, {2, 0}, {0, 0.5f}}},
         {{false, {{0, 0}, {1, 0}}}, {false, {{1, 0.25f}, {0, 0.5f}}}}},
        {"closed, vertex 0 inside, leaves once",
         {true, {{0, 0}, {2, 0}, {0, 0.5f}}},
         {{false, {{1, 0.25f}, {0, 0.5f}, {0, 0}, {1, 0}}}}},
        {"crosses between two outside vertices",
         {false, {{-2, 0}, {2, 0}}},
         {{false, {{-1, 0}, {1, 0}}}}},
        {"outside, parallel to a border", {false, {{-2, 2}, {-2, -2}}}, {}},
        {"one inside vertex, closed",
         {true, {{0.25f, 0.25f}}},
         {{true, {{0.25f, 0.25f}, {0.25f, 0.25f}}}}},
        {"wholly outside", {true, {{2, 2}, {3, 2}, {3, 3}}}, {}},
        // A vertex that cannot be drawn ends the piece without a border point toward it.
        {"NaN vertex",
         {false, {{0, 0}, {0.5f, 0}, {kNaN, 0}, {0.5f, 0.5f}, {0, 0.5f}}},
         {{false, {{0, 0}, {0.5f, 0}}}, {false, {{0.5f, 0.5f}, {0, 0.5f}}}}},
        {"infinite vertex, then outside",
         {false, {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {2, 0}, {0, 0.5f}}},
         {{false, {{0, 0}}}, {false, {{1, 0.25f}, {0, 0.5f}}}}},
        {"NaN vertex in a closed polygon",
         {true, {{0, 0}, {0.5f, 0}, {kNaN, kNaN}, {0, 0.5f}}},
         {{false, {{0, 0.5f}, {0, 0}, {0.5f, 0}}}}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since the checks themselves sit in the shared
        // expectPolylines.
        SCOPED_TRACE(c.name);
        auto sop = makeSop(geometryOf(c.input));
        expectPolylines(readLines(sop->geometry(), true), c.expected);
    }
}

TEST(GeometryReader, PointIndicesOutsideThePointListBreakThePiece) {
    LaserGeometry g;
    g.addPoint(0, 0);
    g.addPoint(0.5f, 0);
    // Only indices 0 and 1 exist, so 99 and -3 each end the current piece. The two valid points
    // become separate one-point lines, and the trailing -3 leaves no empty line behind.
    g.addPolygon({0, 99, 1, -3}, false);
    auto sop = makeSop(g);
    expectPolylines(readLines(sop->geometry(), true), {{false, {{0, 0}}}, {false, {{0.5f, 0}}}});
}

TEST(GeometryReader, BorderPointsTakeColorAndStepFactorByMode) {
    // The segment leaves the square at x = 1, one third of the way to x = 3. Mixed values there
    // are two thirds of the first vertex plus one third of the second: red 2/3, blue 1/3 and brush
    // 0.9 / 3 = 0.3.
    LaserGeometry g = geometryOf({false, {{0, 0}, {3, 0}}});
    g.colors = {LaserGeometry::Color{1, 0, 0}, LaserGeometry::Color{0, 0, 1}};
    g.attributes[StepSizeFactorAttribute] = {0.5f, 0.25f};
    g.attributes[BrushAttribute] = {0.0f, 0.9f};
    g.attributes[CornerAttribute] = {0.0f, 0.0f};
    auto sop = makeSop(g);

    const auto interpolated = readLines(sop->geometry(), true);
    ASSERT_EQ(interpolated.size(), 1u);
    const LaserPoint& exit = interpolated[0].points[1];
    const PointAttributes exitAttributes = interpolated[0].attributesOf(1);
    EXPECT_EQ(exit.x, 1.0f);
    EXPECT_NEAR(exit.r, 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(exit.b, 1.0f / 3.0f, 1e-6);
    // The step factor is not mixed: the border point keeps the first vertex's 0.5, where a mix
    // would give about 0.417.
    EXPECT_EQ(exitAttributes.get(StepSizeFactorAttribute, 0), 0.5f);
    EXPECT_NEAR(exitAttributes.get(BrushAttribute, 0), 0.3f, 1e-6);
    EXPECT_FALSE(exitAttributes.has(CornerAttribute));  // a border point counts as a corner

    // Without interpolation the border point takes the first vertex's colour unchanged, pure red.
    const auto flat = readLines(sop->geometry(), false);
    EXPECT_EQ(flat[0].points[1].r, 1.0f);
    EXPECT_EQ(flat[0].points[1].b, 0.0f);
}

TEST(GeometryReader, ColoursByClassClampedToTheirRange) {
    LaserGeometry g =
        polylineGeometry({{{{0, 0}, {0.5f, 0}}, false}, {{{0, 0.5f}, {0.5f, 0.5f}}, false}});
    // One colour per polygon: the first colour applies to both points of the first line, the
    // second to both points of the second.
    g.colorIndex = LaserGeometry::ColorIndex::Primitive;
    const float inf = std::numeric_limits<float>::infinity();
    // Negative and NaN components are expected to become 0, and infinity and the largest float to
    // become kLargestColorValue. Values between, such as 2 and 0.3, pass unchanged.
    g.colors = {LaserGeometry::Color{-1, kNaN, 2},
                LaserGeometry::Color{inf, std::numeric_limits<float>::max(), 0.3f}};
    auto sop = makeSop(g);
    const auto lines = readLines(sop->geometry(), true);
    ASSERT_EQ(lines.size(), 2u);
    for (const LaserPoint& p : lines[0].points) {
        EXPECT_EQ(p.r, 0.0f);
        EXPECT_EQ(p.g, 0.0f);
        EXPECT_EQ(p.b, 2.0f);  // above 1 stays
    }
    EXPECT_EQ(lines[1].points[1].r, kLargestColorValue);
    EXPECT_EQ(lines[1].points[1].g, kLargestColorValue);
    EXPECT_EQ(lines[1].points[1].b, 0.3f);

    // Colours that cannot be indexed leave the points white.
    LaserGeometry few = g;
    // Colours are now looked up per vertex with a single one left, so point 1 of the first line
    // has no entry. That is the point checked below.
    few.colorIndex = LaserGeometry::ColorIndex::Vertex;
    few.colors.resize(1);
    auto fewSop = makeSop(few);
    EXPECT_EQ(readLines(fewSop->geometry(), true)[0].points[1].r, 1.0f);
}

TEST(GeometryReader, MixesOfTheBrightestColoursStayFinite) {
    // At step 0.125 a new sample of the run falls on the middle point, which is no
    // corner: the mix there is the whole change added to the first colour. With the SOP's
    // colour of the largest float the difference rounded up past it into infinity.
    LaserGeometry g = polylineGeometry({{{{-0.5f, 0}, {0, 0}, {0.5f, 0}}, false}});
    g.colorIndex = LaserGeometry::ColorIndex::Point;
    const float largest = std::numeric_limits<float>::max();
    g.colors = {LaserGeometry::Color{1.28879978e38f, 0, 0}, LaserGeometry::Color{largest, 0, 0},
                LaserGeometry::Color{0, 0, 0}};
    // The middle point is no corner, so the sampler treats the line as one run of length 1. Its
    // eight steps of 0.125 put the fourth new sample at -0.5 + 4 * 0.125 = 0.
    g.attributes[CornerAttribute] = {1.0f, 0.0f, 1.0f};
    auto sop = makeSop(g);
    const auto lines = readLines(sop->geometry(), true);
    ASSERT_EQ(lines.size(), 1u);
    PolylineSampler sampler;
    sampler.setSettings(goldenParameters(), nullptr);
    const std::vector<LaserSample> samples = sampler.sampleLine(lines[0], 1);
    for (const LaserSample& s : samples)
        EXPECT_TRUE(std::isfinite(s.color.r)) << s.x;
    // Comparing with 0 exactly works because multiples of 0.125 have no rounding error in binary.
    const auto middle = std::find_if(samples.begin(), samples.end(),
                                     [](const LaserSample& s) { return s.x == 0.0f; });
    ASSERT_NE(middle, samples.end());
    EXPECT_EQ(middle->color.r, kLargestColorValue);
}

TEST(GeometryReader, NaNAttributeValuesCountAsMissing) {
    LaserGeometry g = polylineGeometry({{{{0, 0}, {0.5f, 0}}, false}});
    // Only point 0 is NaN, so the test also shows that a missing value is judged per point: point
    // 1 keeps its 2. The default of -1 passed to get() below would reveal a value wrongly dropped.
    g.attributes[CornerHoldAddAttribute] = {kNaN, 2.0f};
    const auto lines = readLines(g, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].attributesOf(0).has(CornerHoldAddAttribute));
    EXPECT_EQ(lines[0].attributesOf(1).get(CornerHoldAddAttribute, -1), 2.0f);
}

TEST(GeometryReader, DgcLevelOfTheFirstPointTruncatedAndClamped) {
    struct Case {
        float value;
        int level;
    };
    // The value is cut to a whole number and then held between 1 and 16: 3.9 gives 3, 0.5 gives 0
    // and is raised to 1, and 40 is lowered to 16.
    for (const Case c : {Case{3.9f, 3}, Case{-2.0f, 1}, Case{40.0f, 16}, Case{0.5f, 1}}) {
        LaserGeometry g = polylineGeometry({{{{0, 0}, {0.5f, 0}}, false}});
        // The second point's 9 must have no influence; it matches no expected level, so using it
        // would show at once.
        g.attributes[DgcAttribute] = {c.value, 9.0f};
        auto sop = makeSop(g);
        EXPECT_EQ(FrameBuilder::polylineDgcLevel(readLines(sop->geometry(), true)[0]), c.level)
            << c.value;
    }
}

TEST(GeometryReader, FarOutsideSegmentsMeetTheBorderExactly) {
    struct Case {
        const char* name;
        Shape input;
        std::vector<Shape> expected;
    };
    const std::vector<Case> cases{
        {"crossing from far left",
         {false, {{-1e6f, 0.3f}, {1e7f, 0.3f}}},
         {{false, {{-1, 0.3f}, {1, 0.3f}}}}},
        {"crossing from far below",
         {false, {{0.5f, -1e9f}, {0.5f, 3e9f}}},
         {{false, {{0.5f, -1}, {0.5f, 1}}}}},
        // Beyond 1e16 even double precision loses the border: the border's own coordinate is set.
        {"crossing from the largest floats",
         {false, {{-1e30f, 0.3f}, {1e30f, 0.3f}}},
         {{false, {{-1, 0.3f}, {1, 0.3f}}}}},
        {"crossing down from the largest floats",
         {false, {{0.3f, 1e30f}, {0.3f, -1e30f}}},
         {{false, {{0.3f, 1}, {0.3f, -1}}}}},
        {"leaving far right",
         {false, {{0.25f, 0.3f}, {1e7f, 0.3f}}},
         {{false, {{0.25f, 0.3f}, {1, 0.3f}}}}},
        {"entering at a corner from far away",
         {false, {{-3e8f, -3e8f}, {0.5f, 0.5f}}},
         {{false, {{-1, -1}, {0.5f, 0.5f}}}}},
        {"closed, leaving and entering far beyond the top",
         {true, {{0, 0}, {0, 1e30f}, {0.5f, 0}}},
         {{false, {{0.5f, 1}, {0.5f, 0}, {0, 0}, {0, 1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sop = makeSop(geometryOf(c.input));
        // Tolerance 0, because a border coordinate off by even one float step could lie outside
        // the square.
        expectPolylines(readLines(sop->geometry(), true), c.expected, 0.0);
    }
}

// Whatever the SOP holds, nothing the reader gives may lie outside the square: a lit border
// point beyond it puts the beam where the show's area says none may go.
TEST(GeometryReader, EveryPointLiesInTheSquareWhateverTheCoordinates) {
    FixedRandom random(7);
    LaserGeometry g = hostileGeometry(random, 3000);
    g.colors.assign(g.points.size(), LaserGeometry::Color{1, 0.5f, 0.25f});
    auto sop = makeSop(g);
    size_t points = 0;
    // Both colour modes are read, as border points get their colours differently in each.
    for (const bool interpolate : {true, false}) {
        for (const LaserPolyline& line : readLines(sop->geometry(), interpolate)) {
            for (const LaserPoint& p : line.points) {
                ++points;
                ASSERT_TRUE(inSquare(p)) << p.x << ", " << p.y;
            }
        }
    }
    // Keeps the test from passing on nothing: if the reader dropped almost all of the input, the
    // loops above would have little to check.
    EXPECT_GT(points, 1000u);
}

// Lines read into the storage of an earlier frame's are those read afresh: no point, closed
// flag or line of the earlier frame stays behind.
TEST(GeometryReader, ReadingIntoUsedStorageGivesTheLinesReadAfresh) {
    FixedRandom random(5);
    // Lives across all frames, so each read meets the lines of the frame before. The size of the
    // geometry varies, which makes the storage both shrink and grow.
    std::vector<LaserPolyline> reused;
    for (int frame = 0; frame < 40; ++frame) {
        LaserGeometry g = hostileGeometry(random, 1 + random.below(30));
        // Every other frame with attributes, so that lines with and without them take each
        // other's storage.
        if (frame % 2 == 1) {
            // One value is added per point, so each of these attributes covers the whole point
            // list.
            for (const int id : {BrushAttribute, DgcAttribute}) {
                std::vector<float>& values = g.attributes[static_cast<size_t>(id)];
                for (size_t k = 0; k < g.points.size(); ++k)
                    values.push_back(random.uniform(0, 4));
            }
        }
        GeometryReader::read(g, true, reused);
        const std::vector<LaserPolyline> fresh = readLines(g, true);
        ASSERT_EQ(reused.size(), fresh.size()) << "frame " << frame;
        for (size_t i = 0; i < fresh.size(); ++i) {
            ASSERT_EQ(reused[i].closed, fresh[i].closed) << "frame " << frame << ", line " << i;
            ASSERT_EQ(reused[i].points.size(), fresh[i].points.size());
            // Attributes are kept for every point of a line or for none.
            ASSERT_EQ(reused[i].attributes.size(), fresh[i].attributes.size());
            ASSERT_TRUE(fresh[i].attributes.empty() ||
                        fresh[i].attributes.size() == fresh[i].points.size());
            for (size_t j = 0; j < fresh[i].points.size(); ++j) {
                const LaserPoint& a = reused[i].points[j];
                const LaserPoint& b = fresh[i].points[j];
                // Exact equality is meant: both reads do the same arithmetic on the same input. A
                // NaN in either would also fail here, as NaN equals nothing.
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g && a.b == b.b &&
                            reused[i].attributesOf(j) == fresh[i].attributesOf(j))
                    << "frame " << frame << ", line " << i << ", point " << j;
            }
        }
    }
}

// A closed line is read whole, as it is, exactly when each vertex lies in the square, its
// border included; a vertex just past it, or not finite, has the line clipped.
TEST(GeometryReader, ALineIsReadWholeExactlyWhenEveryVertexIsInTheSquare) {
    // The next float above 1, so the smallest step past the border that a coordinate can take.
    constexpr float kPastOne = 1.00000012f;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y;
        bool whole;
    } cases[] = {{1.0f, 1.0f, true},       {-1.0f, -1.0f, true},     {1.0f, -1.0f, true},
                 {-0.0f, 1.0f, true},      {1e-45f, -1.0f, true},    {kPastOne, 0.5f, false},
                 {0.5f, -kPastOne, false}, {-kPastOne, 0.5f, false}, {0.5f, kNaN, false},
                 {kInf, 0.5f, false},      {0.5f, -kInf, false}};
    for (const auto& c : cases) {
        const Shape shape{true, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {c.x, c.y}, {-0.5f, 0.5f}}};
        const std::vector<LaserPolyline> lines = readLines(geometryOf(shape), false);
        // Whole means one closed line of five points: the four vertices and the first one again.
        bool whole = lines.size() == 1 && lines[0].closed && lines[0].points.size() == 5;
        for (size_t j = 0; whole && j < 5; ++j) {
            // The remainder maps the fifth point back to vertex 0, the repeated start.
            const auto [x, y] = shape.points[j % 4];
            // Compares bits rather than values, since -0.0 == 0.0 would hide a lost sign. The
            // coordinate must come through unchanged, tiny values such as 1e-45 included.
            whole = std::bit_cast<uint32_t>(lines[0].points[j].x) == std::bit_cast<uint32_t>(x) &&
                    std::bit_cast<uint32_t>(lines[0].points[j].y) == std::bit_cast<uint32_t>(y);
        }
        EXPECT_EQ(whole, c.whole) << c.x << ", " << c.y;
    }
}

// A line read into one of the same size that had colours takes none of them over: without
// colours, or with too few for its vertices, its points are white.
TEST(GeometryReader, ALineReadOverAColouredOneKeepsNoneOfItsColours) {
    const Shape square{true, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    LaserGeometry coloured = geometryOf(square);
    coloured.colors.assign(4, LaserGeometry::Color{0.2f, 0.4f, 0.6f});
    LaserGeometry plain = geometryOf(square);
    LaserGeometry fewVertexColours = geometryOf(square);
    fewVertexColours.colorIndex = LaserGeometry::ColorIndex::Vertex;
    fewVertexColours.colors.assign(2, LaserGeometry::Color{0.3f, 0.3f, 0.3f});
    for (const LaserGeometry* second : {&plain, &fewVertexColours}) {
        std::vector<LaserPolyline> lines;
        // The coloured line goes first, so the second read finds a line of equal size whose points
        // already carry colours.
        GeometryReader::read(coloured, false, lines);
        GeometryReader::read(*second, false, lines);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].points.size(), 5u);
        for (size_t j = 0; j < 5; ++j) {
            const LaserPoint& p = lines[0].points[j];
            const size_t vertex = j % 4;
            // With two vertex colours, vertices 0 and 1 take their own 0.3 while 2 and 3 have none
            // and must be white, not the earlier line's colour. Point 4 is vertex 0 again and so
            // expects 0.3.
            const float expected = second == &plain || vertex >= 2 ? 1.0f : 0.3f;
            EXPECT_TRUE(p.r == expected && p.g == expected && p.b == expected)
                << "point " << j << ": " << p.r << ", " << p.g << ", " << p.b;
        }
    }
}

// Ordinary clipped segments keep to the exact clip, and their ends stay in the square.
TEST(GeometryReader, ClippedSegmentsMatchAnExactClip) {
    FixedRandom random(11);
    LaserGeometry g;
    std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> segments;
    for (int i = 0; i < 20000; ++i) {
        const std::pair<float, float> a{random.uniform(-3, 3), random.uniform(-3, 3)};
        const std::pair<float, float> b{random.uniform(-3, 3), random.uniform(-3, 3)};
        segments.emplace_back(a, b);
        // A braced list is evaluated from left to right, so the point for a is added before the
        // one for b and the polygon runs from a to b. The ends are compared in that order below.
        g.addPolygon({g.addPoint(a.first, a.second), g.addPoint(b.first, b.second)}, false);
    }
    auto whole = makeSop(g);
    const std::vector<LaserPolyline> lines = readLines(whole->geometry(), true);
    // The reader gives no line for a segment that misses the square, so `next` moves only for
    // segments exactClip finds inside. This relies on lines coming out in polygon order.
    size_t next = 0;
    for (const auto& [a, b] : segments) {
        const auto expected = exactClip(a, b);
        if (expected.empty())
            continue;
        SCOPED_TRACE(std::to_string(a.first) + "," + std::to_string(a.second) + " to " +
                     std::to_string(b.first) + "," + std::to_string(b.second));
        ASSERT_LT(next, lines.size());
        const LaserPolyline& line = lines[next++];
        ASSERT_EQ(line.points.size(), 2u);
        for (size_t j = 0; j < 2; ++j) {
            EXPECT_TRUE(inSquare(line.points[j])) << line.points[j].x << ", " << line.points[j].y;
            // The reference is in double precision and the line in floats, so a small difference
            // is allowed here, while inSquare above allows none.
            EXPECT_NEAR(line.points[j].x, expected[j].first, 2e-6);
            EXPECT_NEAR(line.points[j].y, expected[j].second, 2e-6);
        }
    }
    // No lines may be left over, which would mean the reader kept a segment the exact clip
    // rejects.
    EXPECT_EQ(next, lines.size());
}
