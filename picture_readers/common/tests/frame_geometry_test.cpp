/*
 * Builds small frames, runs them through frameToGeometry and compares what a RecordingSopOutput
 * received. The type of the third argument selects the conversion: a bool is the raw flag of ILDA
 * frames, an int32_t is the point rate of picture frames. The two cut line strips on opposite
 * sides of a blanked point and colour it differently, so each has its own table of cases, while
 * scaling and the empty frame are checked for both.
 */
#include "picture_readers/common/frame_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/readers/recording_sop_output.h"

namespace qv::readers {
namespace {

using testing::RecordingSopOutput;
using Strips = std::vector<std::vector<int32_t>>;

// 'L' a lit point, 'B' a blanked one; lit point i has colour (10 i, 20 i, 30 i).
FrameRecord frameOf(const std::string& pattern) {
    FrameRecord frame;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        FramePoint p;
        p.x = static_cast<int16_t>(i * 100);
        p.blanked = pattern[i] == 'B' ? 1 : 0;
        // The longest pattern has five points, so the largest value is 30 * 4 = 120 and the
        // narrowing loses nothing.
        p.r = static_cast<uint8_t>(10 * i);
        p.g = static_cast<uint8_t>(20 * i);
        p.b = static_cast<uint8_t>(30 * i);
        frame.points.push_back(p);
    }
    return frame;
}

struct StripCase {
    std::string pattern;
    bool raw;
    Strips strips;
};

TEST(IldaGeometry, BlankedPointsStartNewStripsUnlessRaw) {
    // Without raw, a blanked point is the first of a new strip, and a strip of one point is
    // dropped. LBBBL therefore splits into 0, 1, 2 and 3 4, of which 3 4 remains. Raw keeps all
    // points in one strip, but a lone point still gives none.
    const StripCase cases[] = {
        {"LLBLL", false, {{0, 1}, {2, 3, 4}}},
        {"BBL", false, {{1, 2}}},
        {"BBL", true, {{0, 1, 2}}},
        {"LLBLL", true, {{0, 1, 2, 3, 4}}},
        {"LBBBL", false, {{3, 4}}},
        {"L", false, {}},
        {"L", true, {}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.pattern + (c.raw ? " raw" : ""));
        RecordingSopOutput out;
        frameToGeometry(&out, frameOf(c.pattern), c.raw);
        EXPECT_EQ(out.strips, c.strips);
        ASSERT_EQ(out.positions.size(), c.pattern.size());
        for (std::size_t i = 0; i < c.pattern.size(); ++i) {
            const Color& col = out.colours[i];
            // frameOf gives blanked points a colour too, so zeros show that it was replaced, in
            // raw output as well.
            if (c.pattern[i] == 'B') {
                EXPECT_EQ(col.r, 0.0f);
                EXPECT_EQ(col.g, 0.0f);
                EXPECT_EQ(col.b, 0.0f);
                EXPECT_EQ(col.a, 0.0f);
            } else {
                EXPECT_FLOAT_EQ(col.r, 10.0f * i / 255.0f);
                EXPECT_FLOAT_EQ(col.b, 30.0f * i / 255.0f);
                EXPECT_EQ(col.a, 1.0f);
            }
            // The recorder starts normals at zero, so ones prove that setNormal ran for this
            // point.
            EXPECT_EQ(out.normals[i].x, 1.0f);
            EXPECT_EQ(out.normals[i].y, 1.0f);
            EXPECT_EQ(out.normals[i].z, 1.0f);
        }
        EXPECT_TRUE(out.attributes.empty());
    }
}

TEST(PictureGeometry, BlankedPointsEndStripsAndKeepTheLastLitColour) {
    // Here a blanked point is the last of the running strip and is left out when none is running.
    // LBBL gives 0 1, drops point 2 and starts again at 3; one lit point is enough for a strip.
    const StripCase cases[] = {
        {"LLBLL", false, {{0, 1, 2}, {3, 4}}},
        {"BL", false, {{1}}},
        {"LB", false, {{0, 1}}},
        {"BB", false, {}},
        {"LBBL", false, {{0, 1}, {3}}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        RecordingSopOutput out;
        frameToGeometry(&out, frameOf(c.pattern), int32_t{27000});
        EXPECT_EQ(out.strips, c.strips);
        // Blanked points repeat the last lit colour, or black before the first. In LLBLL point 2
        // has red 10 / 255, not its own 20 / 255.
        float lastR = 0.0f;
        for (std::size_t i = 0; i < c.pattern.size(); ++i) {
            if (c.pattern[i] == 'L') {
                lastR = 10.0f * i / 255.0f;
            }
            EXPECT_FLOAT_EQ(out.colours[i].r, lastR) << "point " << i;
            EXPECT_EQ(out.colours[i].a, 1.0f);
        }
    }
}

TEST(PictureGeometry, WritesTheCornerHoldAttributesInOrder) {
    FrameRecord frame;
    FramePoint p;
    p.holdCount = 8;
    frame.points.push_back(p);
    p.holdCount = 1;
    frame.points.push_back(p);

    RecordingSopOutput out;
    frameToGeometry(&out, frame, int32_t{27000});
    const std::vector<std::string> order = {"QvtCorner", "QvtCornerHoldAdd",
                                            "QvtCornerHoldLookupFactor"};
    EXPECT_EQ(out.attributeOrder, order);
    for (const auto& [name, attribute] : out.attributes) {
        EXPECT_EQ(attribute.components, 1) << name;
        EXPECT_EQ(attribute.type, AttribType::Float) << name;
        ASSERT_EQ(attribute.values.size(), 2u) << name;
    }
    EXPECT_EQ(out.attributes["QvtCorner"].values, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(out.attributes["QvtCornerHoldLookupFactor"].values, (std::vector<float>{0.0f, 0.0f}));
    // 8 repeats at 27000 points per second: 8000 / 27000 ms.
    EXPECT_FLOAT_EQ(out.attributes["QvtCornerHoldAdd"].values[0], 0.2962963f);
    EXPECT_FLOAT_EQ(out.attributes["QvtCornerHoldAdd"].values[1], 1000.0f / 27000.0f);

    RecordingSopOutput slow;
    frameToGeometry(&slow, frame, int32_t{1000});
    // One repeat at 1000 points per second lasts exactly 1 ms.
    EXPECT_EQ(slow.attributes["QvtCornerHoldAdd"].values[1], 1.0f);
}

TEST(FrameGeometry, ScalesFileUnitsToTheUnitCube) {
    FrameRecord frame;
    FramePoint p;
    p.x = -32768;
    p.y = 32767;
    p.z = -1;
    frame.points.push_back(p);
    for (const bool raw : {false, true}) {
        RecordingSopOutput out;
        frameToGeometry(&out, frame, raw);
        ASSERT_EQ(out.positions.size(), 1u);
        EXPECT_EQ(out.positions[0].x, -1.0f);
        // File units are divided by 32768: 32767 / 32768 = 0.999969482421875. Dividing by a power
        // of two is exact here, so no tolerance is needed.
        EXPECT_EQ(out.positions[0].y, 0.999969482421875f);
        EXPECT_EQ(out.positions[0].z, -0.000030517578125f);
    }
    RecordingSopOutput picture;
    frameToGeometry(&picture, frame, int32_t{27000});
    EXPECT_EQ(picture.positions[0].x, -1.0f);
    EXPECT_EQ(picture.positions[0].y, 0.999969482421875f);
}

TEST(FrameGeometry, EmptyFrameWritesNothing) {
    RecordingSopOutput ilda;
    frameToGeometry(&ilda, FrameRecord{}, false);
    RecordingSopOutput picture;
    frameToGeometry(&picture, FrameRecord{}, int32_t{27000});
    for (const RecordingSopOutput* out : {&ilda, &picture}) {
        EXPECT_TRUE(out->positions.empty());
        EXPECT_TRUE(out->strips.empty());
        EXPECT_TRUE(out->attributes.empty());
    }
}

}  // namespace
}  // namespace qv::readers
