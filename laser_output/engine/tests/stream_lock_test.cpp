// Locks the engine's exact output on varied streams, so that work on its speed cannot change a
// single bit. Unlike the other tests, the expected checksums were captured from the engine
// itself (the straightforward version, before any speed work) on x86-64 Linux: they guard a
// refactor, they do not say the output is right. When behaviour is changed on purpose, capture
// them again from the changed engine and say why in the commit. The four cases with geometry
// beyond the square were captured again when border points came to be computed in double
// precision and set exactly on the border (points moved by at most two units in the last place).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testing/laser_output/engine_fixture.h"

using namespace qv::laser;

namespace {

// FNV-1a over the bit patterns, so that any difference at all shows.
class Checksum {
  public:
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    template <class T>
    void add(T v) {
        add(&v, sizeof v);
    }
    uint64_t value() const { return hash; }

  private:
    uint64_t hash = 14695981039346656037ull;
};

uint64_t frameChecksum(const std::vector<LaserSample>& frame) {
    Checksum c;
    for (const LaserSample& s : frame) {
        c.add(s.x);
        c.add(s.y);
        c.add(s.dgcLevel);
        c.add(s.color.r);
        c.add(s.color.g);
        c.add(s.color.b);
        c.add(s.color.yellow);
        c.add(s.color.cyan);
        c.add(s.color.brush);
        c.add(s.isCorner);
        c.add(s.cornerPowerReduce);
        c.add(s.holdCount);
        c.add(s.stepFactor);
    }
    return c.value();
}

struct GeometryShape {
    float extent = 1.0f;  // coordinates in -extent..extent
    int closedEvery = 0;  // every n-th polyline closed; 0 for none
    bool attributes = false;
};

// 50 polylines of 20 random coloured points, as in the benchmark, optionally partly outside the
// square, partly closed and with every laser point attribute.
LaserGeometry randomGeometry(const GeometryShape& shape) {
    FixedRandom random;
    LaserGeometry g;
    std::vector<float> corner, holdAdd, lookupFactor, powerReduce, stepFactor, brush;
    std::vector<int32_t> dgc;
    for (int line = 0; line < 50; ++line) {
        std::vector<int32_t> indices;
        const int32_t level = 1 + line / 10;
        for (int i = 0; i < 20; ++i) {
            const float x = random.uniform(-shape.extent, shape.extent);
            const float y = random.uniform(-shape.extent, shape.extent);
            indices.push_back(g.addPoint(x, y));
            const float r = random.uniform(0, 1);
            const float gr = random.uniform(0, 1);
            const float b = random.uniform(0, 1);
            g.colors.push_back({r, gr, b});
            corner.push_back(random.uniform(0, 1) < 0.3f ? 0.0f : 1.0f);
            holdAdd.push_back(random.uniform(0, 0.1f));
            lookupFactor.push_back(random.uniform(0.5f, 2.0f));
            powerReduce.push_back(random.uniform(0, 1));
            stepFactor.push_back(random.uniform(0.2f, 1.2f));
            brush.push_back(random.uniform(-0.2f, 1.2f));
            dgc.push_back(level);
        }
        g.addPolygon(indices, shape.closedEvery > 0 && line % shape.closedEvery == 0);
    }
    if (shape.attributes) {
        g.attributes[CornerAttribute] = corner;
        g.attributes[CornerHoldAddAttribute] = holdAdd;
        g.attributes[CornerHoldLookupFactorAttribute] = lookupFactor;
        g.attributes[CornerPowerReduceAttribute] = powerReduce;
        g.attributes[StepSizeFactorAttribute] = stepFactor;
        g.attributes[BrushAttribute] = brush;
        g.attributes[DgcAttribute] = std::vector<float>(dgc.begin(), dgc.end());
    }
    return g;
}

// Settings as the cook fills them at a rate, step sizes scaled.
LaserParameters ratedParameters(int32_t rate) {
    LaserParameters p;
    p.outputRate = rate;
    p.cornerHoldCurve = defaultCornerHoldCurve();
    p.powerReduceCurve = {0.0f};
    const double factor = static_cast<double>(192000.0f / static_cast<float>(rate));
    p.stepSize = 0.01 * factor;
    p.blankStepSize = 0.01 * factor;
    return p;
}

struct LockCase {
    const char* name;
    GeometryShape shape;
    std::function<LaserParameters()> parameters;
    std::vector<std::string> channels;
    std::vector<int> slices;
    // One checksum per channel, in the order of channels, then one of the final frame; a
    // mismatch prints the actual values.
    std::vector<uint64_t> expected;
};

std::vector<LockCase> lockCases() {
    return {
        {"typical frame at 192 kHz",
         {},
         [] { return ratedParameters(192000); },
         {"x", "y", "r", "g", "b", "pad0"},
         {3200, 1, 4799, 100000, 250000, 3200},
         {15355294755069692647ull, 2497715367867105055ull, 15921551237241568947ull,
          11878979755225144867ull, 5175758661054188000ull, 4366384285809577893ull,
          5607427723523840065ull}},
        {"attributes, clipping, closed shapes, colour and dgc delay, soft edge, padding, ticks",
         {1.3f, 3, true},
         [] {
             LaserParameters p = ratedParameters(48000);
             p.colorDelay = 0.1;
             p.dgcOutputDelay = -0.16;
             p.softEdgeEnabled = true;
             p.softEdgeWidth = {0.2, 0.1};
             p.softEdgeHeight = {0.15, 0.3};
             std::vector<float> brightness;
             for (int i = 0; i < 100; ++i)
                 brightness.push_back(static_cast<float>(i * i) / 9801.0f);
             p.brightnessCurve = brightness;
             p.powerReduceCurve = {0.0f, 0.25f, 0.5f, 0.25f};
             p.padFps = 1.0;
             p.padPhase = 0.3;
             p.debugTicks = true;
             p.debugTickInterval = 0.5;
             return p;
         },
         {"x", "y", "r", "g", "b", "dgc"},
         {1000, 37, 20000, 60000, 5, 48000},
         {4203060546126238750ull, 3651475182821747109ull, 12132993507323635938ull,
          10877054274393319166ull, 10007923067255562421ull, 7569886473413837148ull,
          14685048712649622530ull}},
        {"brush delay, negative colour delay, no colour interpolation",
         {1.2f, 2, true},
         [] {
             LaserParameters p = ratedParameters(96000);
             p.colorDelay = -0.05;
             p.brushDelay = 3.0;
             p.interpolateColors = false;
             p.closedShapeOverlap = 0.4;
             p.preBlankOff = 0.3;
             p.postBlankOn = 0.0;
             return p;
         },
         {"x", "y", "r", "g", "b", "l"},
         {700, 30000, 90000, 12345},
         {13339457683221634266ull, 15048230473776964359ull, 8558443693612391390ull,
          11676698110390732919ull, 11988901709729297293ull, 3227009667711838670ull,
          16315464049154144318ull}},
        {"colour conversion into a yellow channel",
         {1.0f, 4, true},
         [] {
             LaserParameters p = ratedParameters(48000);
             p.colorConversion = true;
             p.colorDelay = 0.2;
             return p;
         },
         {"x", "y", "r", "g", "b", "yellow"},
         {5000, 40000, 3},
         {13809488305455355836ull, 2049138352746736732ull, 117960238104132163ull,
          18243639435394406072ull, 118360015639192120ull, 539655984580313128ull,
          9923844072871507105ull}},
        {"soft edge and ticks on a frame without padding, with colour and dgc delay",
         {1.3f, 3, true},
         [] {
             LaserParameters p = ratedParameters(96000);
             p.colorDelay = 0.3;
             p.dgcOutputDelay = -0.16;
             p.softEdgeEnabled = true;
             p.softEdgeWidth = {0.3, 0.0};
             p.softEdgeHeight = {0.1, 0.2};
             p.debugTicks = true;
             p.debugTickInterval = 0.25;
             return p;
         },
         {"x", "y", "r", "g", "b", "dgc"},
         {4000, 77, 30000, 90000, 6543},
         {5633352756741282585ull, 15841524320853700782ull, 17016513928575732272ull,
          8439772208452714810ull, 833983956594607648ull, 14837564535166395774ull,
          6912617546090389834ull}},
        {"debug blanking with dgc levels",
         {1.1f, 5, true},
         [] {
             LaserParameters p = ratedParameters(48000);
             p.debugBlanking = true;
             p.dgcOutputDelay = 0.3;
             return p;
         },
         {"x", "y", "r", "g", "b", "dgc"},
         {30000, 30000},
         {877513268041573595ull, 4879907462787790787ull, 7254989902568421973ull,
          14100060539515074112ull, 5679889282675244872ull, 7017836135152450511ull,
          4435948431769660834ull}},
    };
}

TEST(StreamLock, OutputIsBitForBitThatOfTheFirstVersion) {
    for (const LockCase& c : lockCases()) {
        SCOPED_TRACE(c.name);
        LaserPathEngine engine;
        engine.setParameters(c.parameters());
        auto sop = makeSop(randomGeometry(c.shape));
        std::vector<Checksum> sums(c.channels.size());
        for (int n : c.slices) {
            StreamChannels ch(c.channels, n);
            ASSERT_TRUE(engine.writeChannels(ch.map(), n, sop.get()));
            for (size_t i = 0; i < c.channels.size(); ++i)
                sums[i].add(ch[c.channels[i]].data(), sizeof(float) * static_cast<size_t>(n));
        }
        std::vector<uint64_t> actual;
        for (const Checksum& s : sums)
            actual.push_back(s.value());
        actual.push_back(frameChecksum(engine.currentFrame()));
        EXPECT_EQ(actual, c.expected);
    }
}

}  // namespace
