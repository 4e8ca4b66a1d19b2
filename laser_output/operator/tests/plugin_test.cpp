/*
 * Checks what the plugin tells its host: its description, timing, output channels, sample rate and
 * info table. The first group of tests goes through a node, which sets parameters, cooks and then
 * reads the result. The second calls the operator more directly, with values that a clamping host
 * would not pass on and with calls made too early or out of range. Channel names depend on order:
 * getOutputInfo settles the layout, and getChannelName then answers from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/v2023/host_string.h"
#include "laser_output/operator/channel_layout.h"
#include "laser_output/operator/rayforge.h"
#include "testing/laser_output/rayforge_rig.h"

namespace {

using rayforge_test::channelNames;
using rayforge_test::makeNode;
using rayforge_test::rayforgeLibrary;
using Names = std::vector<std::string>;

// The major and minor numbers here, 0 and 6, are also the start of the "0.6.1" expected from the
// info table further down, so a new version has to be changed in each place.
TEST(RayforgePlugin, DescribesItselfToTheHost) {
    const auto& info = rayforgeLibrary().info();
    EXPECT_EQ(info.apiVersion, 9);
    EXPECT_EQ(info.opType, "Durirave");
    EXPECT_EQ(info.opLabel, "QVT Laser");
    EXPECT_EQ(info.authorName, QV_AUTHOR_NAME);
    EXPECT_EQ(info.authorEmail, QV_AUTHOR_EMAIL);
    EXPECT_EQ(info.minInputs, 0);
    EXPECT_EQ(info.maxInputs, 0);
    EXPECT_EQ(info.majorVersion, 0);
    EXPECT_EQ(info.minorVersion, 6);
}

TEST(RayforgePlugin, NewNodeIsTimeSlicedWithoutErrorAndReportsItsVersion) {
    auto node = makeNode();
    EXPECT_EQ(node->error(), "");
    node->cook();
    // The node cooks each frame only while something asks for its output. The unconditional flag
    // must stay off, or it would cook with no one reading it.
    EXPECT_TRUE(node->chopGeneralInfo().cookEveryFrameIfAsked);
    EXPECT_TRUE(node->chopGeneralInfo().timeslice);
    EXPECT_FALSE(node->chopGeneralInfo().cookEveryFrame);

    const auto table = node->infoTable();
    ASSERT_TRUE(table.present);
    EXPECT_EQ(table.rows, 1);
    EXPECT_EQ(table.cols, 2);
    EXPECT_FALSE(table.byColumn);
    EXPECT_EQ(table.cells, (std::vector<Names>{{"version", "0.6.1"}}));
    EXPECT_TRUE(node->hostErrors().empty());
}

TEST(RayforgePlugin, ChannelLayoutFollowsFormatAndPadding) {
    struct Case {
        const char* format;
        int padding;
        Names names;
    };
    // The padding value is the total number of channels, not the number of pads. "XY RGB" at 8 has
    // five channels of its own and gains three pads; "XY RGB L" has six, so both 0 and 6 leave it
    // without any.
    const Case cases[] = {
        {"XY RGB", 8, {"x", "y", "r", "g", "b", "pad0", "pad1", "pad2"}},
        {"XY RGB Z", 8, {"x", "y", "r", "g", "b", "dgc", "pad0", "pad1"}},
        {"XY RGB Y", 7, {"x", "y", "r", "g", "b", "yellow", "pad0"}},
        {"XY RGB L", 0, {"x", "y", "r", "g", "b", "l"}},
        {"XY RGB L", 6, {"x", "y", "r", "g", "b", "l"}},
        {"XY RGB", 5, {"x", "y", "r", "g", "b"}},
    };
    // The node is kept across the cases, so each cook has to replace the previous layout, also
    // when the new one is shorter.
    auto node = makeNode();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.padding));
        node->setMenu("Outputformat", c.format);
        node->setParValue("Outputpadding", c.padding);
        node->cook();
        EXPECT_EQ(channelNames(node->chopOutput()), c.names);
    }

    node->setMenu("Outputformat", "XY RGB");
    // Beyond the slider's end of 8: 20 channels less the five of the format leave 15 pads, pad0 to
    // pad14.
    node->setParValue("Outputpadding", 20);
    node->cook();
    const auto names = channelNames(node->chopOutput());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.back(), "pad14");
}

TEST(RayforgePlugin, SampleRateFollowsOutputRate) {
    auto node = makeNode();
    for (auto [entry, rate] :
         {std::pair{"48000", 48000.0}, {"96000", 96000.0}, {"192000", 192000.0}}) {
        node->setMenu("Outputrate", entry);
        node->cook();
        EXPECT_EQ(node->chopOutput().sampleRate, rate) << entry;
    }
}

// A host that does not clamp may hand over any padding or menu index.
TEST(RayforgeLayout, UnclampedPaddingAndFormatStayBounded) {
    struct Case {
        int32_t format;
        int32_t padding;
        size_t count;
        const char* last;
    };
    // A format outside 0 to 3 counts as format 0, so -1 with padding 8 ends in pad2. The total
    // never falls below the format's own channels nor rises above 1024: five channels leave 1019
    // pads, ending in pad1018, and six leave 1018, ending in pad1017.
    const Case cases[] = {
        {0, -5, 5, "b"},   {1, INT32_MIN, 6, "dgc"},   {-1, 8, 8, "pad2"},
        {4, 6, 6, "pad0"}, {0, 1024, 1024, "pad1018"}, {3, INT32_MAX, 1024, "pad1017"},
    };
    for (const auto& c : cases) {
        const auto names = qv::laser::outputChannelNames(c.format, c.padding);
        EXPECT_EQ(names.size(), c.count) << c.format << " / " << c.padding;
        EXPECT_EQ(names.back(), c.last) << c.format << " / " << c.padding;
    }

    // The same limits again through a whole cook, with raw values that no clamp has touched.
    rayforge_test::Rig rig;
    rig.raw.setInt("Outputpadding", -7);
    EXPECT_EQ(rig.cook(4).names.size(), 5u);
    rig.raw.setInt("Outputpadding", 2'000'000'000);
    EXPECT_EQ(rig.cook(4).names.size(), 1024u);
    // The menu has three entries, so index 7 names none of them and the rate falls back to 48000.
    rig.raw.setInt("Outputrate", 7);
    EXPECT_EQ(rig.cook(4).sampleRate, 48000.0f);
}

TEST(RayforgeLayout, ChannelNameOutOfRangeOrBeforeOutputInfoIsEmpty) {
    qv::laser::Rayforge op;
    qv::host::v2023::HostString name;
    // No layout exists yet. The name must still be set, to an empty string, and not left
    // untouched.
    op.getChannelName(0, &name, nullptr, nullptr);
    EXPECT_TRUE(name.wasSet());
    EXPECT_EQ(name.text(), "");

    TD::CHOP_OutputInfo info{};
    rayforge_test::Rig rig;  // only for a parameter store and inputs
    op.getOutputInfo(&info, &rig.raw, nullptr);
    ASSERT_EQ(info.numChannels, 8);
    for (int32_t index : {-1, 8, 1000}) {
        // Filled beforehand so that an empty result can only come from the call. Index 8 is the
        // first one past the end.
        name.setString("stale");
        op.getChannelName(index, &name, nullptr, nullptr);
        EXPECT_EQ(name.text(), "") << index;
    }
    op.getChannelName(7, &name, nullptr, nullptr);
    EXPECT_EQ(name.text(), "pad2");
}

TEST(RayforgeLayout, InfoTableWritesOnlyRowZeroIntoRoomForTwoCells) {
    qv::laser::Rayforge op;
    qv::host::v2023::HostString a;
    qv::host::v2023::HostString b;
    TD::OP_String* cells[] = {&a, &b};
    TD::OP_InfoDATEntries entries{};
    entries.values = cells;

    // Two calls that must write nothing: the first offers room for one cell where the row needs
    // two, the second asks for a row after the only one.
    op.getInfoDATEntries(0, 1, &entries, nullptr);
    op.getInfoDATEntries(1, 2, &entries, nullptr);
    EXPECT_FALSE(a.wasSet());
    EXPECT_FALSE(b.wasSet());

    // Missing cells and a missing entries record must both be passed over without a write through
    // null.
    TD::OP_InfoDATEntries noValues{};
    op.getInfoDATEntries(0, 2, &noValues, nullptr);
    op.getInfoDATEntries(0, 2, nullptr, nullptr);

    op.getInfoDATEntries(0, 2, &entries, nullptr);
    EXPECT_EQ(a.text(), "version");
    EXPECT_EQ(b.text(), "0.6.1");
}

TEST(RayforgeLayout, DefaultCornerHoldCurveRampsToOneAtHalfway) {
    const qv::laser::Rayforge op;
    const auto& curve = op.defaultCornerHoldCurve();
    ASSERT_EQ(curve.size(), 1000u);
    // The ramp is index / 500, so 1 gives 0.002, 250 gives 0.5 and 499 gives 0.998. From index 500
    // on it stays at 1.
    EXPECT_EQ(curve[0], 0.0f);
    EXPECT_EQ(curve[1], 0.002f);
    EXPECT_EQ(curve[250], 0.5f);
    EXPECT_EQ(curve[499], 0.998f);
    EXPECT_EQ(curve[500], 1.0f);
    EXPECT_EQ(curve[999], 1.0f);
}

}  // namespace
