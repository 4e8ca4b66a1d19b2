/*
 * Checks how SopReader::read turns the polygons of a host geometry into polylines that stay inside
 * the square from -1 to 1. The tests build a geometry, wrap it with makeSop and look at the pieces
 * read returns: where a polygon is cut or joined, what colour and attributes a border point gets,
 * and which host values count as usable. The second argument of read switches colour interpolation
 * at border points on or off.
 */
#include "sop_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

struct Shape {
    bool closed;
    Points points;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

qv::host::SopGeometry geometryOf(const Shape& shape) {
    qv::host::SopGeometry g;
    std::vector<int32_t> indices;
    for (const auto& [x, y] : shape.points)
        indices.push_back(g.addPoint(x, y));
    g.addPolygon(indices, shape.closed);
    return g;
}

// The size checks are fatal because the loops index both sides. A failure leaves only this helper,
// so the calling test goes on with its next case.
void expectPolylines(const std::vector<LaserPolyline>& got, const std::vector<Shape>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("polyline " + std::to_string(i));
        EXPECT_EQ(got[i].closed, expected[i].closed);
        ASSERT_EQ(got[i].points.size(), expected[i].points.size());
        for (size_t j = 0; j < got[i].points.size(); ++j) {
            EXPECT_NEAR(got[i].points[j].x, expected[i].points[j].first, 1e-6) << j;
            EXPECT_NEAR(got[i].points[j].y, expected[i].points[j].second, 1e-6) << j;
        }
    }
}

}  // namespace

// A polygon gives one polyline for each stretch inside the square. A closed one that stays inside
// repeats its first point at the end; one that is cut comes back open, and the piece running
// through vertex 0 is joined, not split there. In "leaves once" the edge from (2,0) to (0,0.5)
// enters halfway, at (1,0.25), and the single piece runs on through (0,0) to (1,0).
TEST(SopReader, ClipsPolygonsToTheDrawableSquare) {
    struct Case {
        const char* name;
        Shape input;
        std::vector<Shape> expected;
    };
    const Points square{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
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
        SCOPED_TRACE(c.name);
        auto sop = makeSop(geometryOf(c.input));
        expectPolylines(SopReader::read(*sop, true), c.expected);
    }
}

TEST(SopReader, PointIndicesOutsideThePointListBreakThePiece) {
    qv::host::SopGeometry g;
    g.addPoint(0, 0);
    g.addPoint(0.5f, 0);
    // Indices 99 and -3 name no point and act like a vertex that cannot be drawn, so points 0 and
    // 1 each remain as an open piece of one point.
    g.addPolygon({0, 99, 1, -3}, false);
    auto sop = makeSop(g);
    expectPolylines(SopReader::read(*sop, true), {{false, {{0, 0}}}, {false, {{0.5f, 0}}}});
}

TEST(SopReader, BorderPointsTakeColourAndStepFactorByMode) {
    qv::host::SopGeometry g = geometryOf({false, {{0, 0}, {3, 0}}});
    g.colors = {qv::host::SopColor{1, 0, 0, 1}, qv::host::SopColor{0, 0, 1, 1}};
    g.addFloatAttribute("QvtStepSizeFactor", {0.5f, 0.25f});
    g.addFloatAttribute("QvtBrush", {0.0f, 0.9f});
    g.addFloatAttribute("QvtCorner", {0.0f, 0.0f});
    auto sop = makeSop(g);

    const auto interpolated = SopReader::read(*sop, true);
    ASSERT_EQ(interpolated.size(), 1u);
    // The line from x = 0 to x = 3 leaves a third of the way along: red is 1 - 1/3, blue 1/3 and
    // brush 0.9 / 3 = 0.3. The step factor is not blended but stays at the first point's 0.5;
    // blending would give about 0.417.
    const LaserPoint& exit = interpolated[0].points[1];
    EXPECT_EQ(exit.x, 1.0f);
    EXPECT_NEAR(exit.r, 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(exit.b, 1.0f / 3.0f, 1e-6);
    EXPECT_EQ(exit.get(StepSizeFactorAttribute, 0), 0.5f);
    EXPECT_NEAR(exit.get(BrushAttribute, 0), 0.3f, 1e-6);
    EXPECT_FALSE(exit.has(CornerAttribute));  // a border point counts as a corner

    // Without interpolation the border point keeps the full colour of the inside vertex.
    const auto flat = SopReader::read(*sop, false);
    EXPECT_EQ(flat[0].points[1].r, 1.0f);
    EXPECT_EQ(flat[0].points[1].b, 0.0f);
}

TEST(SopReader, ColoursByClassClampedBelowAtZero) {
    qv::host::SopGeometry g =
        polylineGeometry({{{{0, 0}, {0.5f, 0}}, false}, {{{0, 0.5f}, {0.5f, 0.5f}}, false}});
    // One colour per polygon, shared by both points of its line. The -1 and the NaN come back as
    // 0.
    g.colorClass = qv::host::SopColorClass::Primitive;
    g.colors = {qv::host::SopColor{-1, kNaN, 2, 1}, qv::host::SopColor{0.2f, 0.3f, 0.4f, 1}};
    auto sop = makeSop(g);
    const auto lines = SopReader::read(*sop, true);
    ASSERT_EQ(lines.size(), 2u);
    for (const LaserPoint& p : lines[0].points) {
        EXPECT_EQ(p.r, 0.0f);
        EXPECT_EQ(p.g, 0.0f);
        EXPECT_EQ(p.b, 2.0f);  // above 1 stays
    }
    EXPECT_EQ(lines[1].points[1].g, 0.3f);

    // Colours that cannot be indexed leave the points white.
    qv::host::SopGeometry few = g;
    few.colorClass = qv::host::SopColorClass::Vertex;
    few.colors.resize(1);
    auto fewSop = makeSop(few);
    EXPECT_EQ(SopReader::read(*fewSop, true)[0].points[1].r, 1.0f);
}

TEST(SopReader, OnlySingleComponentFloatOrIntAttributesCountAndNaNIsMissing) {
    qv::host::SopGeometry g = polylineGeometry({{{{0, 0}, {0.5f, 0}}, false}});
    // Two components per point, so the attribute is passed over as a whole.
    g.addFloatAttribute("QvtDGC", {3, 3, 4, 4}, 2);
    g.addIntAttribute("QvtBrush", {1, 0});
    // Names are matched by exact case, so this one is not found.
    g.addFloatAttribute("qvtcorner", {0, 0});
    // NaN drops the value for its own point only; the second point keeps its 2.
    g.addFloatAttribute("QvtCornerHoldAdd", {kNaN, 2.0f});
    auto sop = makeSop(g);
    const auto lines = SopReader::read(*sop, true);
    ASSERT_EQ(lines.size(), 1u);
    const LaserPoint& p0 = lines[0].points[0];
    EXPECT_FALSE(p0.has(DgcAttribute));
    EXPECT_FALSE(p0.has(CornerAttribute));
    EXPECT_EQ(p0.get(BrushAttribute, -1), 1.0f);
    EXPECT_FALSE(p0.has(CornerHoldAddAttribute));
    EXPECT_EQ(lines[0].points[1].get(CornerHoldAddAttribute, -1), 2.0f);
}

TEST(SopReader, DgcLevelOfTheFirstPointTruncatedAndClamped) {
    LaserPathEngine engine;
    struct Case {
        float value;
        int level;
    };
    // The first point alone decides, so the 9 on the second must not show. 3.9 is cut to 3, 0.5 is
    // cut to 0 and raised to 1, and 40 is held at 16.
    for (const Case c : {Case{3.9f, 3}, Case{-2.0f, 1}, Case{40.0f, 16}, Case{0.5f, 1}}) {
        qv::host::SopGeometry g = polylineGeometry({{{{0, 0}, {0.5f, 0}}, false}});
        g.addFloatAttribute("QvtDGC", {c.value, 9.0f});
        auto sop = makeSop(g);
        EXPECT_EQ(engine.polylineDgcLevel(SopReader::read(*sop, true)[0]), c.level) << c.value;
    }
}
