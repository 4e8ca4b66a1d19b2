/*
 * Checks the geometry a SOP produces, first through a whole node and then on the recorder alone.
 * The node test sets a point count, cooks, and reads points, attributes, primitives and bounds
 * back as plain data. The recorder test feeds it bad indices and sizes directly and expects false
 * plus a recorded error, with the geometry untouched.
 */
#include <gtest/gtest.h>

#include "host/node.h"
#include "host/sop_output_recorder.h"
#include "testing/host/fixture_plugins.h"

namespace qv::host {
namespace {

TEST(SopOutput, FixtureGeometryReadsBackAsSopGeometry) {
    Node node("s", testing::fixtureSop());
    node.setPar("Points", "3");
    node.cook();
    const SopGeometry& g = node.sopOutput();
    ASSERT_EQ(g.points.size(), 3u);
    EXPECT_EQ(g.points[2].x, 1.0f);
    ASSERT_EQ(g.normals.size(), 3u);
    EXPECT_EQ(g.normals[1].z, 1.0f);
    ASSERT_EQ(g.colors.size(), 3u);
    EXPECT_EQ(g.colorClass, SopColorClass::Point);
    EXPECT_EQ(g.colors[1].r, 0.5f);
    ASSERT_EQ(g.primitives.size(), 2u);
    // Three points give two open strips that share point 1.
    EXPECT_EQ(g.primitives[0].pointIndices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g.primitives[1].pointIndices, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(g.primitives[1].type, SopPrimitiveType::Polygon);
    EXPECT_FALSE(g.primitives[1].closed);
    const auto* level = g.findAttribute("QvtDGC");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->type, SopAttributeType::Int);
    // One integer per point, here the point's index plus one.
    EXPECT_EQ(level->intValues, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(g.boundingBox.has_value());
    EXPECT_EQ(g.boundingBox->minZ, -1.0f);
    EXPECT_EQ(node.infoChannels().at(0).value, 3.0f);
    EXPECT_EQ(node.popup(), "Fixture SOP");
}

TEST(SopOutput, RefusesIndicesPastTheLastPoint) {
    SopOutputRecorder out;
    out.addPoint({0, 0, 0});
    out.addPoint({1, 0, 0});
    // With two points the valid indices are 0 and 1, so 2 is the first one past the end.
    const int32_t bad[] = {0, 2};
    EXPECT_FALSE(out.addLineStrip(bad, 2));
    // Indices are signed, so the lower bound needs its own case.
    EXPECT_FALSE(out.setColor({1, 0, 0, 1}, -1));
    EXPECT_FALSE(out.setNormal({0, 0, 1}, 2));
    const float values[] = {1, 2, 3};
    // Three values for two points are refused, whereas too few are accepted further down.
    EXPECT_FALSE(out.setCustomAttribute("W", 1, SopAttributeType::Float, values, nullptr, 3));
    EXPECT_FALSE(out.setCustomAttribute(nullptr, 1, SopAttributeType::Float, values, nullptr, 1));
    // Each of the five refused calls above adds one error.
    EXPECT_EQ(out.errors().size(), 5u);

    // What was refused left no trace; a shorter attribute is padded with zeros.
    EXPECT_TRUE(out.setCustomAttribute("W", 1, SopAttributeType::Float, values, nullptr, 1));
    const SopGeometry g = out.geometry();
    EXPECT_TRUE(g.primitives.empty());
    EXPECT_TRUE(g.colors.empty());
    EXPECT_EQ(g.findAttribute("W")->floatValues, (std::vector<float>{1, 0}));
}

}  // namespace
}  // namespace qv::host
