/*
 * Tests the operator through a simulated host: parameters and inputs are set on a node or rig,
 * cooked, and the resulting samples and error text compared. The RayforgeCook tests cover failures
 * and recovery, the grid warp's delay, padding and sample counts. The RayforgeSettings tests call
 * readLaserParameters and readLookupCurve directly to check scaling, clamping and curve sharing.
 * Nodes and rigs are local to a test, so no state passes between tests, but within one the order
 * of cooks matters because the engine carries frames on from cook to cook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "laser_output/operator/laser_settings.h"
#include "laser_output/operator/lookup_curve_chop.h"
#include "laser_output/operator/rayforge.h"
#include "testing/laser_output/rayforge_rig.h"

using namespace qv::laser;

namespace {

using qv::host::ChopChannels;
using qv::host::Node;
using qv::host::SopGeometry;
using qv::host::TopTexture;
using rayforge_test::allZero;
using rayforge_test::channel;
using rayforge_test::makeNode;
using rayforge_test::openLine;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes one channel of a single sample per name. The values are indexed by the names' positions,
// so there must be at least as many values as names.
ChopChannels colorSpace(std::vector<const char*> names, std::vector<float> values) {
    ChopChannels chop;
    for (size_t i = 0; i < names.size(); ++i) {
        chop.add(names[i], {values[i]});
    }
    return chop;
}

// With 0.64 as the red x these would be the sRGB primaries and the D65 white point, so whatever
// goes wrong comes from rx alone.
ChopChannels srgbWithRedX(float rx) {
    return colorSpace({"rx", "ry", "gx", "gy", "bx", "by", "wx", "wy"},
                      {rx, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f});
}

// Carries no "Color Space CHOP Error" prefix: the CHOP parser lets such primaries through, and the
// engine's colour setup refuses them.
const std::string kTargetSpaceError =
    "Invalid target color space: the red, green and blue primaries must form a triangle and give "
    "finite values.";

// Two by two texels, hence four values per channel: 16 zeros for RGBA and 8 for RG.
TopTexture texture(qv::host::PixelFormat format, int channels) {
    return TopTexture::fromValues(2, 2, format, std::vector<float>(4 * channels, 0.0f));
}

bool anyNonZero(const Node& node) {
    return !allZero(node.chopOutput());
}

// Each case first draws a good line and then breaks one thing, so the silence that follows cannot
// come from a node that never drew.
TEST(RayforgeCook, EachFailureShowsItsTextAndSilence) {
    // breakIt makes the change on a working node, and error is the whole text expected, prefix
    // included.
    struct Case {
        const char* what;
        std::function<void(Node&)> breakIt;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"colour-space CHOP of seven channels",
         [](Node& n) {
             // The white point's y is left out, which makes seven channels.
             n.setChop("Colorspacechop",
                       colorSpace({"rx", "ry", "gx", "gy", "bx", "by", "wx"},
                                  {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f}));
         },
         "Color Space CHOP Error: Must contain exactly 8 channels (rx,ry,gx,gy,bx,by,wx,wy). "
         "Found 7 channels."},
        {"colour-space white point outside the triangle",
         [](Node& n) {
             // Both coordinates are non-negative, but 0.7 + 0.4 = 1.1 breaks the limit on their
             // sum.
             n.setChop("Colorspacechop",
                       colorSpace({"rx", "ry", "gx", "gy", "bx", "by", "wx", "wy"},
                                  {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.7f, 0.4f}));
         },
         "Color Space CHOP Error: Invalid white point chromaticity coordinates: wx=0.700000, "
         "wy=0.400000. Must satisfy: wx,wy >= 0 and wx+wy <= 1."},
        {"colour-space white point not a number",
         [](Node& n) {
             // Comparisons with NaN are false, so a check that merely looked for values out of
             // range would let this through.
             n.setChop("Colorspacechop",
                       colorSpace({"rx", "ry", "gx", "gy", "bx", "by", "wx", "wy"},
                                  {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, kNaN, 0.329f}));
         },
         "Color Space CHOP Error: Invalid white point chromaticity coordinates: wx=nan, "
         "wy=0.329000. Must satisfy: wx,wy >= 0 and wx+wy <= 1."},
        {"target primary not a number, with conversion on",
         [](Node& n) {
             // Conversion has to be on, because the primaries are not used without it.
             n.setPar("Colorconversion", "on");
             n.setChop("Colorspacechop", srgbWithRedX(kNaN));
         },
         kTargetSpaceError},
        {"8-bit grid-warp texture",
         [](Node& n) {
             // Four channels meet the demand for at least two, so the 8-bit format alone is the
             // reason for refusal.
             n.setTop("Gridwarp", texture(qv::host::PixelFormat::RGBA8Fixed, 4));
             n.setPar("Enablegridwarp", "on");
         },
         "Grid warp texture format not supported. Please use 16 or 32 bit float with at least 2 "
         "channels."},
        {"colour setup without red, green and blue power",
         [](Node& n) {
             // The case sets no wavelengths, so the ones quoted in the text are those the node
             // starts with.
             n.setPar("Colorconversion", "on");
             for (const char* p : {"Powerred", "Powergreen", "Powerblue"})
                 n.setPar(p, "0");
         },
         "Invalid wavelength / power configuration for wavelengths=638, 525, 445."},
        {"no SOP", [](Node& n) { n.setPar("Sop", ""); }, "Requires a SOP source."},
        {"one primitive of many is not a polygon",
         [](Node& n) {
             SopGeometry g = openLine(-0.5f, 0.0f, 0.5f, 0.0f);
             g.addLineStrip({0, 1});
             g.addPolygon({1, 0}, true);
             // Not the first primitive, so a check that looked at the first alone would miss it.
             g.primitives[1].type = qv::host::SopPrimitiveType::Particle;
             n.setSop("Sop", g);
         },
         "Input geometry contains non-polygon primitives."},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = makeNode();
        node->setSop("Sop", openLine(-0.5f, 0.2f, 0.5f, 0.2f));
        node->cook();
        // Fatal on purpose: unless the node draws at this point, the silence checked below would
        // prove nothing.
        ASSERT_EQ(node->error(), "");
        ASSERT_TRUE(anyNonZero(*node));

        c.breakIt(*node);
        // The second cook shows that the error and the silence last while the cause remains.
        for (int cook = 0; cook < 2; ++cook) {
            node->cook();
            EXPECT_EQ(node->error(), c.error);
            EXPECT_TRUE(allZero(node->chopOutput()));
        }
        // The failure belongs in the operator's own error text; the host's separate list must stay
        // empty.
        EXPECT_TRUE(node->hostErrors().empty());
    }
}

// Without conversion the primaries are never used, so whatever they hold cannot stop the show.
TEST(RayforgeCook, NonFinitePrimariesStreamUntouchedWhileConversionIsOff) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float rx : {kNaN, inf}) {
        SCOPED_TRACE(rx);
        // The two nodes differ only in the colour space CHOP, so equal samples show that it had no
        // influence.
        auto plain = makeNode("plain");
        auto withSpace = makeNode("withSpace");
        for (auto* n : {plain.get(), withSpace.get()})
            n->setSop("Sop", openLine(-0.5f, 0.2f, 0.5f, 0.2f));
        withSpace->setChop("Colorspacechop", srgbWithRedX(rx));
        // Several cooks, so that the comparison also covers frames carried on from one slice to
        // the next.
        for (int cook = 0; cook < 3; ++cook) {
            plain->cook();
            withSpace->cook();
            ASSERT_EQ(withSpace->error(), "");
            ASSERT_TRUE(anyNonZero(*withSpace));
            for (const auto& c : plain->chopOutput().channels)
                ASSERT_EQ(channel(*withSpace, c.name), c.samples) << c.name;
        }

        // The same space is refused by the colour setup once conversion needs it.
        withSpace->setPar("Colorconversion", "on");
        // Nothing but the toggle has changed, and now the setup error appears.
        withSpace->cook();
        EXPECT_EQ(withSpace->error(), kTargetSpaceError);
        EXPECT_TRUE(allZero(withSpace->chopOutput()));
    }
}

// Follows one node through error, inactive, error again and success, since the text must neither
// vanish by itself nor outlive its cause.
TEST(RayforgeCook, ErrorStaysUntilAGoodWriteOrActiveOff) {
    auto node = makeNode();
    // No SOP has been set yet.
    node->cook();
    EXPECT_EQ(node->error(), "Requires a SOP source.");

    // An inactive cook returns before the SOP is looked at, so the text is cleared although the
    // cause is still there.
    node->setPar("Active", "off");
    node->cook();
    EXPECT_EQ(node->error(), "");
    EXPECT_TRUE(allZero(node->chopOutput()));

    node->setPar("Active", "on");
    node->cook();
    EXPECT_EQ(node->error(), "Requires a SOP source.");

    // The first successful write is what clears the text this time.
    node->setSop("Sop", openLine(0.0f, 0.0f, 0.5f, 0.5f));
    node->cook();
    EXPECT_EQ(node->error(), "");
    EXPECT_TRUE(anyNonZero(*node));

    // Active off silences a working stream too, pad channels included.
    node->setPar("Active", "off");
    node->cook();
    EXPECT_TRUE(allZero(node->chopOutput()));
}

// Uses the same 8-bit texture that is an error with the warp on; here it must not even be checked.
TEST(RayforgeCook, WarpTextureIsIgnoredWhileGridWarpIsOff) {
    auto node = makeNode();
    node->setSop("Sop", openLine(0.0f, 0.0f, 0.5f, 0.5f));
    node->setTop("Gridwarp", texture(qv::host::PixelFormat::RGBA8Fixed, 4));
    node->cook();
    EXPECT_EQ(node->error(), "");
    EXPECT_TRUE(anyNonZero(*node));
}

// The download asked for in the first cook arrives for the second: only frames built from
// then on move right by the texture's dx.
TEST(RayforgeCook, GridWarpTakesEffectFromTheCookAfterTheDownload) {
    auto node = makeNode();
    node->setSop("Sop", openLine(0.0f, 0.0f, 0.5f, 0.0f));
    // Four RG texels, each with dx 0.1 and dy 0, so the line moves evenly and its right end goes
    // from 0.5 to 0.6.
    const std::vector<float> offsets{0.1f, 0.0f, 0.1f, 0.0f, 0.1f, 0.0f, 0.1f, 0.0f};
    node->setTop("Gridwarp",
                 TopTexture::fromValues(2, 2, qv::host::PixelFormat::RG32Float, offsets));
    node->setPar("Enablegridwarp", "on");

    auto maxX = [&] {
        const auto& x = channel(*node, "x");
        return *std::max_element(x.begin(), x.end());
    };
    // This cook can only request the texture, so its frames are built without a warp and the end
    // is still exactly 0.5.
    node->cook();
    ASSERT_EQ(node->error(), "");
    EXPECT_EQ(maxX(), 0.5f);
    EXPECT_EQ(node->downloads().requestCount(), 1u);

    // maxX sees the latest slice alone. Two cooks give a frame begun before the download arrived
    // time to play out.
    node->cook();
    node->cook();
    EXPECT_FLOAT_EQ(maxX(), 0.6f);
    // The texture has not changed, so the later cooks must not ask for it again.
    EXPECT_EQ(node->downloads().requestCount(), 1u);

    node->setPar("Enablegridwarp", "off");
    // Again two cooks, so that a warped frame still playing has left the slice that is measured.
    node->cook();
    node->cook();
    EXPECT_EQ(maxX(), 0.5f);
}

// Host buffers are not assumed to start at zero, so stale values must be overwritten in pad
// channels and drawn channels alike.
TEST(RayforgeCook, PadChannelsAreZeroedOnEveryCook) {
    rayforge_test::Rig rig;
    rig.setSop(rayforge_test::squareAndCircle());
    for (int cook = 0; cook < 3; ++cook) {
        // The 9 is what the buffers hold before the cook, a value the drawing itself does not
        // produce.
        const auto slice = rig.cook(800, 9.0f);
        ASSERT_EQ(rig.error(), "");
        // XY RGB takes five of the eight default channels, which leaves these three.
        for (const char* pad : {"pad0", "pad1", "pad2"}) {
            const auto* samples = slice.find(pad);
            ASSERT_NE(samples, nullptr);
            for (float v : *samples)
                ASSERT_EQ(v, 0.0f) << pad;
        }
        // A 9 left here would mean a sample the stream writer skipped.
        for (const char* drawn : {"x", "y", "r"}) {
            for (float v : *slice.find(drawn))
                ASSERT_NE(v, 9.0f) << drawn;
        }
    }
}

// The rate factor is 4, 2 or 1; the step is scaled in double, so 0.01 becomes exactly 0.04,
// and the floor applies to the scaled value.
TEST(RayforgeSettings, StepSizesScaleToTheRateThenMeetTheFloor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double step;
        const char* rate;
        double expected;
    };
    // Order matters for the small steps: 0.00003 times 4 is 0.00012 and stays, whereas applying
    // the floor first would give 0.0004. 0.00002 times 4 is 0.00008, which the floor raises to
    // 0.0001. Zero, negative and NaN steps end at the floor too.
    const Case cases[] = {
        {0.01, "48000", 0.04},       {0.01, "96000", 0.02},      {0.01, "192000", 0.01},
        {0.03125, "48000", 0.125},   {0.0001, "192000", 0.0001}, {0.0001, "48000", 0.0004},
        {0.00003, "48000", 0.00012}, {0.00002, "48000", 0.0001}, {0.0, "48000", 0.0001},
        {-0.5, "48000", 0.0001},     {nan, "96000", 0.0001},
    };
    rayforge_test::Rig rig;
    // Stands in for the default corner-hold curve, which the reader needs but this test does not
    // look at.
    const std::vector<float> ramp(1000, 0.25f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " at " << c.rate);
        rig.store.setMenu("Outputrate", c.rate);
        rig.raw.setDouble("Stepsize", c.step);
        rig.raw.setDouble("Bstepsize", c.step);
        const LaserParameters p = qv::laser::readLaserParameters(rig.raw, ramp);
        // Compared exactly: a step off by one rounding could add a sample to a stroke of whole
        // steps.
        EXPECT_EQ(p.stepSize, c.expected);
        EXPECT_EQ(p.blankStepSize, c.expected);
    }
}

// A stroke of exactly 25 steps is cut into m = ceil(L / step) = 25 pieces, so 24 new lit
// samples lie strictly between its ends in every frame (a step a hair short would make 25).
TEST(RayforgeCook, AStrokeOfWholeStepsGetsOneSamplePerStep) {
    struct Case {
        const char* rate;
        float halfLength;  // Stepsize 0.01 scales to 0.04, 0.02 and 0.01
    };
    // The lengths are 1, 0.5 and 0.25, which divided by the scaled steps 0.04, 0.02 and 0.01 give
    // 25 each time.
    const Case cases[] = {{"48000", 0.5f}, {"96000", 0.25f}, {"192000", 0.125f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto node = makeNode();
        node->setMenu("Outputrate", c.rate);
        node->setPar("Stepsize", "0.01");
        node->setSop("Sop", openLine(-c.halfLength, 0.0f, c.halfLength, 0.0f));
        node->cook();
        ASSERT_EQ(node->error(), "");

        const auto& x = channel(*node, "x");
        const auto& r = channel(*node, "r");
        std::vector<size_t> markers;
        for (size_t i = 0; i < r.size(); ++i) {
            // A red value of -1 is the marker that starts a frame.
            if (r[i] == -1.0f)
                markers.push_back(i);
        }
        // Three markers enclose two complete frames, so the comparison below cannot pass on an
        // empty list.
        ASSERT_GE(markers.size(), 3u);
        std::vector<int> insidePerFrame;
        // Stops at the last marker, because the frame after it may be cut off by the end of the
        // slice.
        for (size_t f = 0; f + 1 < markers.size(); ++f) {
            int inside = 0;
            for (size_t i = markers[f]; i < markers[f + 1]; ++i) {
                // The strict bounds leave out the samples held at both ends, and the test on red
                // leaves out blanked ones and the marker.
                if (r[i] > 0.0f && x[i] > -c.halfLength && x[i] < c.halfLength)
                    ++inside;
            }
            insidePerFrame.push_back(inside);
        }
        EXPECT_EQ(insidePerFrame, std::vector<int>(insidePerFrame.size(), 24));
    }
}

// Related parameters get different numbers, such as 0.12 to 0.15 for the four blanking delays, so
// that a value read into its neighbour's field shows up.
TEST(RayforgeSettings, EveryParameterReachesItsField) {
    rayforge_test::Rig rig;
    auto& s = rig.store;
    // This rate doubles the step sizes, which is why 0.01 and 0.02 are expected back as 0.02 and
    // 0.04.
    s.setMenu("Outputrate", "96000");
    s.setNumber("Padfps", 25);
    s.setNumber("Padphase", 0.4);
    s.setNumber("Debugblanking", 1);
    s.setNumber("Debugticks", 1);
    s.setNumber("Debugtickinterval", 2.5);
    s.setNumber("Stepsize", 0.01);
    s.setNumber("Bstepsize", 0.02);
    s.setNumber("Mincornerhold", 0.06);
    s.setNumber("Maxcornerhold", 0.3);
    s.setNumber("Powerreducepredelay", 0.07);
    s.setNumber("Powerreducepostdelay", 0.08);
    s.setNumber("Closedshapeoverlap", 0.25);
    s.setNumber("Dgcpredelay", 0.35);
    s.setNumber("Dgcpostdelay", 0.45);
    s.setNumber("Dgcoutputdelay", 0.05);
    s.setNumber("Colorconversion", 1);
    s.setNumber("Preblankon", 0.12);
    s.setNumber("Postblankon", 0.13);
    s.setNumber("Preblankoff", 0.14);
    s.setNumber("Postblankoff", 0.15);
    s.setNumber("Colordelay", 0.16);
    s.setNumber("Interpolatecolors", 0);
    s.setNumber("Enablesoftedge", 1);
    // The last argument picks the component: 0 and 1 are the two sides of the pair.
    s.setNumber("Softedgew", 0.2, 0);
    s.setNumber("Softedgew", 0.3, 1);
    s.setNumber("Softedgeh", 0.4, 0);
    s.setNumber("Softedgeh", 0.5, 1);
    s.setNumber("Enablegridwarp", 1);
    s.setNumber("Brushdelay", 4.5);
    // In the order of the fields' arrays, and each within the range its parameter is declared
    // with.
    const int32_t wavelengths[] = {640, 530, 450, 575, 490};
    const double powers[] = {100, 200, 300, 400, 500};
    const char* colours[] = {"red", "green", "blue", "yellow", "cyan"};
    for (int i = 0; i < 5; ++i) {
        s.setNumber(std::string("Wavelength") + colours[i], wavelengths[i]);
        s.setNumber(std::string("Power") + colours[i], powers[i]);
    }
    rig.setTop("Gridwarp", texture(qv::host::PixelFormat::RG32Float, 2));
    ChopChannels curve;
    // One ordinary value among three that must change: 2 becomes 1, while -1 and NaN become 0.
    curve.add("c", {2.0f, -1.0f, 0.5f, kNaN});
    curve.add("ignored", {0.25f, 0.25f, 0.25f, 0.25f});
    rig.setChop("Cornerholdchop", curve);
    rig.setChop("Brightnesscurvechop", curve);

    // Flat at 0.25, so it cannot be mistaken for the curve from the CHOP when the fallback is
    // checked below.
    const std::vector<float> ramp(1000, 0.25f);
    const LaserParameters p = qv::laser::readLaserParameters(rig.raw, ramp);
    EXPECT_TRUE(rig.inputs.errors().empty());

    EXPECT_EQ(p.outputRate, 96000);
    EXPECT_EQ(p.padFps, 25);
    EXPECT_EQ(p.padPhase, 0.4);
    EXPECT_TRUE(p.debugBlanking);
    EXPECT_TRUE(p.debugTicks);
    EXPECT_EQ(p.debugTickInterval, 2.5);
    EXPECT_EQ(p.stepSize, 0.02);
    EXPECT_EQ(p.blankStepSize, 0.04);
    EXPECT_EQ(p.minCornerHold, 0.06);
    EXPECT_EQ(p.maxCornerHold, 0.3);
    EXPECT_EQ(p.cornerHoldCurve, (std::vector<float>{1.0f, 0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(p.powerReducePreDelay, 0.07);
    EXPECT_EQ(p.powerReducePostDelay, 0.08);
    // Powerreducelookup was left unset, and its curve is then a single zero rather than empty.
    EXPECT_EQ(p.powerReduceCurve, (std::vector<float>{0.0f}));
    EXPECT_EQ(p.closedShapeOverlap, 0.25);
    EXPECT_EQ(p.dgcPreDelay, 0.35);
    EXPECT_EQ(p.dgcPostDelay, 0.45);
    EXPECT_EQ(p.dgcOutputDelay, 0.05);
    EXPECT_TRUE(p.colorConversion);
    EXPECT_EQ(p.preBlankOn, 0.12);
    EXPECT_EQ(p.postBlankOn, 0.13);
    EXPECT_EQ(p.preBlankOff, 0.14);
    EXPECT_EQ(p.postBlankOff, 0.15);
    EXPECT_EQ(p.colorDelay, 0.16);
    EXPECT_FALSE(p.interpolateColors);
    EXPECT_EQ(p.brightnessCurve, (std::vector<float>{1.0f, 0.0f, 0.5f, 0.0f}));
    EXPECT_TRUE(p.softEdgeEnabled);
    EXPECT_EQ(p.softEdgeWidth, (std::array<double, 2>{0.2, 0.3}));
    EXPECT_EQ(p.softEdgeHeight, (std::array<double, 2>{0.4, 0.5}));
    EXPECT_TRUE(p.gridWarpEnabled);
    EXPECT_TRUE(p.gridWarpTexture);
    EXPECT_EQ(p.brushDelay, 4.5);
    EXPECT_EQ(p.wavelengths, (std::array<int32_t, 5>{640, 530, 450, 575, 490}));
    EXPECT_EQ(p.powers, (std::array<double, 5>{100, 200, 300, 400, 500}));
    // The reader leaves the primaries at zero; the colour space CHOP is parsed separately, in
    // cook.
    EXPECT_EQ(p.targetColorSpace.primaryValues(), (std::array<double, 9>{}));

    // The two curves fall back differently without a CHOP: corner hold takes the ramp passed in,
    // brightness becomes empty.
    rig.clearReference("Cornerholdchop");
    rig.clearReference("Brightnesscurvechop");
    const LaserParameters q = qv::laser::readLaserParameters(rig.raw, ramp);
    EXPECT_EQ(q.cornerHoldCurve, ramp);
    EXPECT_TRUE(q.brightnessCurve.empty());
    EXPECT_TRUE(q.gridWarpTexture);
}

// An input that is missing, or has no channels or no samples, gives an empty curve instead of an
// error.
TEST(RayforgeSettings, LookupCurveTakesTheFirstChannelClamped) {
    struct Case {
        const char* what;
        ChopChannels chop;
        std::vector<float> curve;
    };
    const float inf = std::numeric_limits<float>::infinity();
    ChopChannels mixed;
    // The infinities clamp to the nearest bound like other large values, while NaN has no nearest
    // bound and goes to 0.
    mixed.add("a", {2.0f, -1.0f, 0.5f, kNaN, inf, -inf, 1.0f, 0.0f});
    // Differs from the first channel in length as well as value, so reading any of it would show.
    mixed.add("b", {0.3f});
    ChopChannels noSamples;
    noSamples.add("a", {});
    const Case cases[] = {
        {"clamped, NaN to the lower bound",
         mixed,
         {1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}},
        {"no channels", ChopChannels{}, {}},
        {"no samples", noSamples, {}},
    };
    for (const auto& c : cases) {
        const qv::host::v2023::ChopInput input(c.chop);
        EXPECT_EQ(qv::laser::readLookupCurve(&input), c.curve) << c.what;
    }
    EXPECT_TRUE(qv::laser::readLookupCurve(nullptr).empty());
}

// An unchanged curve CHOP gives back the block the engine holds, so a cook copies nothing;
// changed values, even 0 to -0, get a block of their own and leave the held one as it was.
TEST(RayforgeSettings, LookupCurveKeepsItsBlockWhileTheValuesStay) {
    ChopChannels ramp;
    ramp.add("a", {0.0f, 0.5f, 2.0f});
    const qv::host::v2023::ChopInput first(ramp);
    const qv::laser::LookupCurve held = qv::laser::readLookupCurve(&first);
    // Passing the held curve back in is what makes sharing possible; the values are the same, so
    // the block must be too.
    EXPECT_TRUE(qv::laser::readLookupCurve(&first, held).shares(held));

    ChopChannels changed;
    // -0 and 0 are equal as floats, so this change is noticed only if the values are compared by
    // their bits.
    changed.add("a", {-0.0f, 0.5f, 2.0f});
    const qv::host::v2023::ChopInput second(changed);
    const qv::laser::LookupCurve next = qv::laser::readLookupCurve(&second, held);
    EXPECT_FALSE(next.shares(held));
    EXPECT_TRUE(std::signbit(next[0]));
    // The 2 was clamped to 1 on reading. Float equality cannot tell 0 from -0, so the sign of the
    // held value is checked separately below.
    EXPECT_EQ(held, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_FALSE(std::signbit(held[0]));
}

// The padding golden case, at the engine's common settings: 48 kHz, XY RGB, defaults, a
// white open line (0,0)-(0.5,0) and step sizes of 0.125 once scaled (0.03125 at 192 kHz).
TEST(RayforgeCook, PadsTheFrameToTheFrameRateAroundTheMarker) {
    auto node = makeNode();
    // At 48 kHz the step is scaled by 4, so 0.03125 becomes 0.125 and cuts the 0.5 line into four
    // pieces, with three samples between its ends.
    node->setPar("Stepsize", "0.03125");
    node->setPar("Bstepsize", "0.03125");
    node->setPar("Padfps", "30");
    node->setPar("Padphase", "0.25");
    node->setSop("Sop", openLine(0.0f, 0.0f, 0.5f, 0.0f));
    // At 30 cooks a second and 48000 samples a second the slice is 1600 samples long, the length
    // of one padded frame at 30 FPS.
    node->cook(30.0);
    ASSERT_EQ(node->error(), "");

    struct Run {
        int count;
        float x;
        float rgb;
    };
    // Padding before, the 32-sample frame (marker, 9 blanked, 6 lit, the drawn steps, 7 lit,
    // 6 blanked), then padding after.
    const Run runs[] = {{392, 0.0f, 0.0f}, {1, 0.0f, -1.0f},  {9, 0.0f, 0.0f},   {6, 0.0f, 1.0f},
                        {1, 0.125f, 1.0f}, {1, 0.25f, 1.0f},  {1, 0.375f, 1.0f}, {7, 0.5f, 1.0f},
                        {6, 0.5f, 0.0f},   {1176, 0.5f, 0.0f}};
    std::vector<float> x;
    std::vector<float> rgb;
    for (const auto& run : runs) {
        x.insert(x.end(), run.count, run.x);
        rgb.insert(rgb.end(), run.count, run.rgb);
    }
    // Checks the table itself: its runs have to add up to the slice before they are compared with
    // it.
    ASSERT_EQ(x.size(), 1600u);
    EXPECT_EQ(channel(*node, "x"), x);
    // The line lies on the x axis, so y is zero in the padding and the frame alike.
    EXPECT_EQ(channel(*node, "y"), std::vector<float>(1600, 0.0f));
    for (const char* c : {"r", "g", "b"})
        EXPECT_EQ(channel(*node, c), rgb) << c;
}

}  // namespace
