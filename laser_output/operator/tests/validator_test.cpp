// A plug-in validator's run: many instances, every slice size at every rate, every numeric
// parameter below, inside and above its range and non-finite, references set and unset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/laser_output/rayforge_rig.h"

namespace {

using qv::host::ChopChannels;
using qv::host::ParameterKind;
using qv::host::TopTexture;
using rayforge_test::Rig;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A failed cook shows a text and silence; a good one finite samples and no text.
void expectSound(Rig& rig, const Rig::Slice& slice, const std::string& context) {
    // A fatal assertion in a helper leaves only the helper; the calling test goes on with its next
    // cook.
    ASSERT_TRUE(slice.allFinite()) << context;
    const std::string error = rig.error();
    if (!error.empty()) {
        EXPECT_TRUE(slice.allZero()) << context << ": " << error;
    }
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(rig.inputs.errors().empty()) << context << ": " << rig.inputs.errors().front();
}

TEST(RayforgeValidator, CreatesAndDestroysManyInstances) {
    for (int i = 0; i < 200; ++i) {
        auto node = rayforge_test::makeNode("laser" + std::to_string(i));
        // Ten of the 200 nodes (0, 20, ... 180) also cook, so destruction is covered both for used
        // nodes and for ones that never ran.
        if (i % 20 == 0) {
            node->setSop("Sop", rayforge_test::squareAndCircle());
            node->cook();
            ASSERT_EQ(node->error(), "");
        }
    }
}

TEST(RayforgeValidator, EverySliceSizeAtEveryRate) {
    for (const char* rate : {"48000", "96000", "192000"}) {
        Rig rig;
        rig.store.setMenu("Outputrate", rate);
        rig.store.setMenu("Outputformat", "XY RGB Z");
        rig.setSop(rayforge_test::squareAndCircle());
        int64_t written = 0;
        // Sizes 0 and 1 come first on a fresh rig and again after the large slices, so both are
        // also tried with state left by earlier cooks.
        for (int32_t samples : {0, 1, 799, 800, 3200, 48000, 0, 1}) {
            const auto slice = rig.cook(samples);
            const std::string context = std::string(rate) + " / " + std::to_string(samples);
            expectSound(rig, slice, context);
            EXPECT_EQ(rig.error(), "") << context;
            ASSERT_EQ(slice.names.size(), 8u);
            for (const auto& c : slice.channels)
                ASSERT_EQ(c.size(), size_t(samples));
            written += samples;
        }
        // The zeros add nothing and 1 occurs twice, which makes 52801 samples for each rate.
        EXPECT_EQ(written, 2 * 1 + 799 + 800 + 3200 + 48000);
    }
}

// One parameter and the values to try on it; the kind decides in setRaw how a value is handed
// over.
struct Probe {
    std::string name;
    ParameterKind kind;
    std::vector<double> values;
};

// Values around each declared range, and what a host could hand over without clamping.
std::vector<Probe> probes(const qv::host::ParameterStore& store, std::mt19937& random) {
    std::vector<Probe> result;
    for (const auto& p : store.parameters()) {
        const auto& d = p.declaration;
        // Parameters that are neither numeric nor menus, such as references, have no range to
        // probe.
        if (!qv::host::isNumeric(d.kind) && d.kind != ParameterKind::Menu)
            continue;
        // Only the first component's range is used, also for parameters with several components.
        const double lo = d.minValues[0];
        const double hi = d.maxValues[0];
        // The floor of 1 keeps the far probes far out even when the range is narrow or empty. For
        // a range of 0 to 1 the span is 1, which gives -1 and -1000 below and 2 and 1001 above.
        const double span = std::max(hi - lo, 1.0);
        // Drawn from the slider range, which may be narrower than the range of allowed values.
        std::uniform_real_distribution<double> inside(d.minSliders[0], d.maxSliders[0]);
        Probe probe{d.name,
                    d.kind,
                    {lo - 1.0, lo - 1000.0 * span, inside(random), inside(random), hi + 1.0,
                     hi + 1000.0 * span, -1e300, 1e300}};
        // Only floats can carry NaN, infinities or a negative zero. 1e-300 is non-zero as a double
        // but becomes 0 once narrowed to float.
        if (d.kind == ParameterKind::Float) {
            probe.values.insert(probe.values.end(), {kNaN, kInf, -kInf, 0.0, -0.0, 1e-300});
        } else {
            // Whole-number kinds and menus get the ends of the int32 range instead, plus small
            // indices that may lie outside a menu.
            probe.values.insert(probe.values.end(),
                                {double(std::numeric_limits<int32_t>::min()),
                                 double(std::numeric_limits<int32_t>::max()), -1.0, 0.0, 4.0});
        }
        result.push_back(std::move(probe));
    }
    return result;
}

// Sets the value on the raw host inputs rather than in the parameter store, so it reaches the cook
// without the store's own handling.
void setRaw(Rig& rig, const Probe& probe, double value) {
    if (probe.kind == ParameterKind::Float) {
        rig.raw.setDouble(probe.name, value);
        return;
    }
    // Converting a double outside the int32 range is undefined in C++, so the value is limited
    // before the cast: -1e300 becomes -2147483648, and a non-finite value becomes 0.
    const double bounded =
        std::isfinite(value) ? std::clamp(value, -2147483648.0, 2147483647.0) : 0.0;
    rig.raw.setInt(probe.name, static_cast<int32_t>(bounded));
}

// Sets every reference these tests use to well-formed data and returns the same rig. It can be
// called again on a used rig to put back references that were cleared.
Rig& prepared(Rig& rig) {
    rig.setSop(rayforge_test::squareAndCircle());
    ChopChannels curve;
    curve.add("c", {0.0f, 0.5f, 1.0f, 0.25f});
    rig.setChop("Cornerholdchop", curve);
    rig.setChop("Powerreducelookup", curve);
    rig.setChop("Brightnesscurvechop", curve);
    // Two floats for each of the 4 x 4 pixels, as the RG format needs.
    std::vector<float> offsets(4 * 4 * 2, 0.05f);
    rig.setTop("Gridwarp", TopTexture::fromValues(4, 4, qv::host::PixelFormat::RG32Float, offsets));
    return rig;
}

TEST(RayforgeValidator, EveryNumericParameterOutOfRangeAndNonFinite) {
    // The fixed seed repeats the same inside values on every run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    Rig rig;
    prepared(rig);
    rig.store.setNumber("Enablesoftedge", 1);
    rig.store.setNumber("Enablegridwarp", 1);
    for (const Probe& probe : probes(rig.store, random)) {
        for (double value : probe.values) {
            const std::string context = probe.name + " = " + std::to_string(value);
            setRaw(rig, probe, value);
            // Two slice sizes in a row on one rig, so the second cook also meets whatever state
            // the first one left under this value.
            expectSound(rig, rig.cook(800), context);
            expectSound(rig, rig.cook(3200), context);
            // The same value typed by a user, where the host takes it.
            if (probe.kind != ParameterKind::Menu && std::isfinite(value) &&
                std::abs(value) < 1e9) {
                // The raw value has to go first, or it would still stand in for the one typed into
                // the store. The next pass of the loop sets a raw value again.
                rig.raw.clear();
                rig.store.setNumber(probe.name, value);
                expectSound(rig, rig.cook(800), context + " typed");
            }
        }
        // Undoes this probe before the next parameter, so a failure points to the parameter named
        // in its context. Numeric ones get the declared default in every component, menus their
        // first entry.
        rig.raw.clear();
        const auto& d = rig.store.at(probe.name).declaration;
        if (probe.kind != ParameterKind::Menu) {
            for (int c = 0; c < d.size; ++c)
                rig.store.setNumber(probe.name, d.defaultValues[c], c);
        } else {
            rig.store.setMenuIndex(probe.name, 0);
        }
    }
}

TEST(RayforgeValidator, RandomCombinationsAndUnsetReferences) {
    std::mt19937 random(7);
    Rig rig;
    prepared(rig);
    const auto all = probes(rig.store, random);
    // The bounds are inclusive, hence the minus one; it needs at least one probe, since an empty
    // list would wrap around to a huge index.
    std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
    const int32_t sizes[] = {0, 1, 799, 800, 3200};
    for (int round = 0; round < 200; ++round) {
        // Raw values pile up from round to round until the reset in case 9. The same parameter may
        // be drawn twice, and then the later value counts.
        for (int k = 0; k < 4; ++k) {
            const Probe& probe = all[pick(random)];
            std::uniform_int_distribution<size_t> which(0, probe.values.size() - 1);
            setRaw(rig, probe, probe.values[which(random)]);
        }
        // Cleared references stay cleared until case 9, so rounds 5 to 8 of each ten run without
        // any of them. Case 9 also drops the four values just set and cooks with the restored
        // references.
        switch (round % 10) {
            case 3:
                rig.clearReference("Sop");
                break;
            case 4:
                rig.clearReference("Cornerholdchop");
                rig.clearReference("Gridwarp");
                break;
            case 5:
                rig.clearReference("Powerreducelookup");
                rig.clearReference("Brightnesscurvechop");
                break;
            case 9:
                rig.raw.clear();
                prepared(rig);
                break;
            default:
                break;
        }
        const std::string context = "round " + std::to_string(round);
        // The size follows the round modulo 5, so each case always meets the same one: case 3
        // cooks 800 samples, case 5 none and case 9 3200.
        expectSound(rig, rig.cook(sizes[round % 5]), context);
    }
}

TEST(RayforgeValidator, HostileReferenceData) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Rig rig;
    prepared(rig);
    rig.store.setNumber("Enablegridwarp", 1);
    rig.store.setNumber("Enablesoftedge", 1);
    rig.store.setNumber("Colorconversion", 1);

    ChopChannels curve;
    curve.add("c", {nan, inf, -inf, 0.5f});
    rig.setChop("Cornerholdchop", curve);
    rig.setChop("Powerreducelookup", curve);
    rig.setChop("Brightnesscurvechop", curve);

    // Six NaN coordinates next to a finite wx and wy, so the set is complete by name but not
    // usable as numbers.
    ChopChannels space;
    for (const char* name : {"rx", "ry", "gx", "gy", "bx", "by"})
        space.add(name, {nan});
    space.add("wx", {0.3f});
    space.add("wy", {0.3f});
    rig.setChop("Colorspacechop", space);

    // Twelve floats for 3 x 2 pixels: index 1 is the second value of the first pixel, index 4 the
    // first value of the third.
    std::vector<float> offsets(3 * 2 * 2, nan);
    offsets[1] = inf;
    offsets[4] = 0.1f;
    rig.setTop("Gridwarp", TopTexture::fromValues(3, 2, qv::host::PixelFormat::RG32Float, offsets));

    qv::host::SopGeometry sop = rayforge_test::squareAndCircle();
    const int32_t a = sop.addPoint(nan, 0.0f);
    const int32_t b = sop.addPoint(inf, -inf);
    // One colour for each of the two points just added, in the same order, with NaN, infinite and
    // negative parts.
    sop.colors.push_back({nan, -5.0f, inf, 1.0f});
    sop.colors.push_back({-1.0f, -1.0f, -1.0f, 1.0f});
    // The strip runs from good point 0 through both bad ones and back to good point 1, so segments
    // into and out of them are covered.
    sop.addLineStrip({0, a, b, 1});
    rig.setSop(sop);

    // Sizes alternate between 800 and 3200, so bad data also meets state carried over from a cook
    // of another length.
    for (int cook = 0; cook < 6; ++cook) {
        expectSound(rig, rig.cook(cook % 2 ? 3200 : 800), "cook " + std::to_string(cook));
    }
}

}  // namespace
