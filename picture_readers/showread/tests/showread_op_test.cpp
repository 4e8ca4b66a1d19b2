/*
 * Tests the Showread operator by two routes: the built plug-in, loaded as a library and cooked
 * through a host Node, and a Showread object whose execute is called directly. Small pictures come
 * from picture and threePoints, pass through a temporary file and return as points, lines, colours
 * and hold attributes. The expected holds are repeats * 1000 / scan rate. The direct route hands
 * the operator scan rates that a clamping host would hold back.
 */
#include "picture_readers/showread/showread_op.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/node.h"
#include "host/plugin_library.h"
#include "picture_readers/common/tests/raw_inputs.h"
#include "picture_readers/common/tests/temp_file.h"
#include "picture_readers/common/tests/validator_run.h"
#include "testing/readers/recording_sop_output.h"

namespace qv::readers {
namespace {

using host::Node;
using host::PluginLibrary;
using testing::TempFolder;

const PluginLibrary& showread() {
    // The function-local static loads the library on the first call and keeps it to the end of the
    // run, shared by the tests.
    static const PluginLibrary library = PluginLibrary::load(QV_SHOWREAD_PLUGIN);
    return library;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Kind 4, no extension; points as (status, x, y, z) words.
std::vector<uint8_t> picture(const std::vector<std::array<uint16_t, 4>>& points) {
    std::vector<uint8_t> out;
    put16(out, 4);
    put16(out, 0);
    put16(out, 0);
    // Fourth of the seven words that make up the 14-byte header; the 16-bit count limits a picture
    // to 65535 points.
    put16(out, static_cast<uint16_t>(points.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    for (const auto& p : points) {
        for (uint16_t word : p) {
            put16(out, word);
        }
    }
    return out;
}

// Lit red with hold 8, blanked (palette 0) with hold 1, lit blue with hold 2.
std::vector<uint8_t> threePoints() {
    // Status 0x0E04 splits into palette index 4 and 7 in bits 9 to 11, which means 8 repeats;
    // 0x020C gives index 12 and 1 + 1 = 2 repeats. Bit 6, as in 0x0040, blanks the point.
    return picture({{0x0E04, 0x4000, 0, 0x0100}, {0x0040, 0, 0x4000, 0}, {0x020C, 0, 0, 0}});
}

const host::SopCustomAttribute& attribute(const host::SopGeometry& g, const char* name) {
    const host::SopCustomAttribute* a = g.findAttribute(name);
    if (a == nullptr) {
        // Throwing ends the test with the attribute's name instead of dereferencing null.
        throw std::runtime_error(std::string("no attribute ") + name);
    }
    return *a;
}

TEST(ShowreadOperator, DeclaresItselfAndItsParameters) {
    const host::PluginInfo& info = showread().info();
    EXPECT_EQ(info.family, host::OperatorFamily::Sop);
    EXPECT_EQ(info.apiVersion, 2);
    EXPECT_EQ(info.opType, "Showread");
    EXPECT_EQ(info.opLabel, "Show Read");
    EXPECT_EQ(info.opIcon, "ShR");
    EXPECT_EQ(info.minInputs, 0);
    EXPECT_EQ(info.maxInputs, 0);
    EXPECT_EQ(info.authorName, QV_AUTHOR_NAME);

    Node node("showread1", showread());
    const auto& pars = node.parameters();
    ASSERT_EQ(pars.size(), 3u);
    EXPECT_EQ(pars[0].name(), "File");
    EXPECT_EQ(pars[1].name(), "Reload");
    const host::ParameterDeclaration& rate = pars[2].declaration;
    EXPECT_EQ(rate.name, "Scanrate");
    EXPECT_EQ(rate.kind, host::ParameterKind::Int);
    EXPECT_EQ(rate.label, "Scanrate (for repeat timings)");
    EXPECT_EQ(rate.defaultValues[0], 27000.0);
    EXPECT_EQ(rate.minValues[0], 1000.0);
    EXPECT_EQ(rate.maxValues[0], 256000.0);
    EXPECT_TRUE(rate.clampMins[0]);
    EXPECT_TRUE(rate.clampMaxes[0]);
    EXPECT_EQ(rate.minSliders[0], 1000.0);
    EXPECT_EQ(rate.maxSliders[0], 60000.0);
    node.cook();
    EXPECT_EQ(node.infoChannels().size(), 2u);
    EXPECT_EQ(node.popup(), "No file loaded.");
}

TEST(ShowreadOperator, OutputsThePictureWithCornerHolds) {
    TempFolder folder;
    // The name has a space and a u-umlaut in UTF-8, so the path must survive both on its way to
    // the file.
    const std::string path = folder.write("Bild \xC3\xBC.pic", threePoints());
    Node node("showread1", showread());
    node.setPar("File", path);
    node.cook();
    EXPECT_EQ(node.error(), "");
    EXPECT_EQ(node.popup(), "Loaded file: " + path + "\n\n");
    const auto info = node.infoChannels();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].name, "file_loaded");
    EXPECT_EQ(info[0].value, 1.0f);
    EXPECT_EQ(info[1].name, "file_error");
    EXPECT_EQ(info[1].value, 0.0f);

    const host::SopGeometry& g = node.sopOutput();
    ASSERT_EQ(g.points.size(), 3u);
    EXPECT_EQ(g.points[0].x, 0.5f);
    // z changes sign on the way: 0x0100 is +256 in the file.
    EXPECT_EQ(g.points[0].z, -256.0f / 32768.0f);
    // The first line runs on to the blanked point 1; the lit point 2 begins a line of its own.
    ASSERT_EQ(g.primitives.size(), 2u);
    EXPECT_EQ(g.primitives[0].pointIndices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g.primitives[1].pointIndices, (std::vector<int32_t>{2}));
    // The blanked point shows the red of the point before it.
    EXPECT_EQ(g.colors.at(1).r, 1.0f);
    EXPECT_EQ(g.colors.at(1).a, 1.0f);
    EXPECT_EQ(g.colors.at(2).b, 1.0f);

    const auto& hold = attribute(g, "QvtCornerHoldAdd");
    ASSERT_EQ(hold.floatValues.size(), 3u);
    EXPECT_FLOAT_EQ(hold.floatValues[0], 0.2962963f);
    EXPECT_FLOAT_EQ(hold.floatValues[2], 2000.0f / 27000.0f);
    EXPECT_EQ(attribute(g, "QvtCorner").floatValues, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(attribute(g, "QvtCornerHoldLookupFactor").floatValues, (std::vector<float>{0, 0, 0}));

    node.setParValue("Scanrate", 1000);
    node.cook();
    // At 1000 a single repeat becomes 1 * 1000 / 1000 = 1; changing the rate alone is enough to
    // renew the attribute.
    EXPECT_EQ(attribute(node.sopOutput(), "QvtCornerHoldAdd").floatValues[1], 1.0f);
    EXPECT_TRUE(node.hostErrors().empty());
}

TEST(ShowreadOperator, ScanrateOutsideItsRangeStillGivesFiniteHolds) {
    TempFolder folder;
    testing::RawInputs inputs;
    inputs.file = folder.write("p.pic", threePoints());
    // The Showread constructor ignores its argument, so null will do.
    Showread op(nullptr);
    const struct {
        int32_t rate;
        float hold8;
    } cases[] = {
        {0, 8.0f}, {-27000, 8.0f}, {INT_MIN, 8.0f}, {999, 8.0f}, {INT_MAX, 8000.0f / 256000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        inputs.number = c.rate;
        testing::RecordingSopOutput out;
        op.execute(&out, &inputs, nullptr);
        const auto& hold = out.attributes["QvtCornerHoldAdd"].values;
        ASSERT_EQ(hold.size(), 3u);
        EXPECT_TRUE(std::isfinite(hold[1]));
        // Rates below 1000 count as 1000, so 8 repeats give 8; INT_MAX counts as 256000 and gives
        // 0.03125.
        EXPECT_FLOAT_EQ(hold[0], c.hold8);
    }
}

TEST(ShowreadOperator, ValidatorRun) {
    const auto cookAndCheck = [](Node& node, std::mt19937& random) {
        // Values on both sides of the two limits, 1000 and 256000, with a negative one, zero and
        // the largest 32-bit integer.
        const double rates[] = {-1, 0, 999, 1000, 27000, 256000, 256001, 2147483647.0};
        node.setParValue("Scanrate", rates[random() % std::size(rates)]);
        node.cook();

        const auto info = node.infoChannels();
        ASSERT_EQ(info.size(), 2u);
        // Channel 1 is file_error; after a failed load no points of an earlier picture may remain.
        if (info[1].value == 1.0f) {
            EXPECT_EQ(node.error().rfind("Unable to load file: ", 0), 0u);
            EXPECT_TRUE(node.sopOutput().points.empty());
        }
        ASSERT_TRUE(node.sopOutput().boundingBox.has_value());
        if (const auto* hold = node.sopOutput().findAttribute("QvtCornerHoldAdd")) {
            for (float v : hold->floatValues) {
                ASSERT_TRUE(std::isfinite(v));
                // A hold cannot reach zero: one repeat at the highest rate still gives 1000 /
                // 256000, about 0.0039.
                ASSERT_GT(v, 0.0f);
            }
        }
    };
    testing::validatorRun(showread(), {"showread", ".pic", threePoints(), 90210}, cookAndCheck);
}

}  // namespace
}  // namespace qv::readers
