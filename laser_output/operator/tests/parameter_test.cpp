/*
 * Checks the node's parameter panel against a table written out by hand. Small helpers build the
 * rows that share a pattern, and the first test walks the table and the node's declarations side
 * by side, so the order of rows counts as much as their contents. The other two tests look at the
 * values a node holds: its defaults when new, and what remains of a typed value once the clamps
 * have acted. None of them cooks the node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/laser_output/rayforge_rig.h"

namespace {

using qv::host::ParameterKind;
using rayforge_test::makeNode;

// One row per parameter as the panel must show it. Numeric rows state every field; fields a
// row does not name keep the SDK record's initial values (min 0, max 1, sliders 0..1).
struct Expected {
    // The rows fill these fields by position, so a field inserted or moved here shifts the values
    // of every row and helper that reaches past it. New fields belong at the end, with an initial
    // value.
    ParameterKind kind;
    const char* name;
    const char* label;
    const char* page;
    // One value stands for all components of a parameter: the default, limits, clamps and slider
    // ends are each compared with every component.
    double def = 0.0;
    double min = 0.0;
    double max = 1.0;
    // A limit holds a value back only if its clamp is set. Without the clamp, `min` and `max` are
    // still compared with the declaration but do not restrict what may be typed.
    bool clampMin = false;
    bool clampMax = false;
    double sliderMin = 0.0;
    double sliderMax = 1.0;
    int size = 1;
    // The default of a parameter that is not numeric. For a menu this is the entry's name, not its
    // label: "48000", not "48kHz".
    const char* text = "";
    std::vector<std::string> menuNames = {};
    std::vector<std::string> menuLabels = {};
};

constexpr auto F = ParameterKind::Float;
constexpr auto I = ParameterKind::Int;
constexpr auto T = ParameterKind::Toggle;

// Clamped at 0 but open at the top: the slider ends at 1, yet a larger value may be typed.
Expected ms(const char* name, const char* label, const char* page, double def) {
    return {F, name, label, page, def, 0, 1, true, false, 0, 1};
}

// A parameter that points to another operator. It starts empty, so the expected text and menus
// keep their empty initial values.
Expected ref(ParameterKind kind, const char* name, const char* label, const char* page) {
    return {kind, name, label, page};
}

// The limits are clamped at both ends and double as the slider's range. Red, for example, runs
// from 630 to 650, so a typed 700 is held at 650.
Expected wavelength(const char* name, const char* label, double def, double lo, double hi) {
    return {I, name, label, "Projector", def, lo, hi, true, true, lo, hi};
}

// 0 to 20000 is only the range of the slider. Neither end is clamped, so a typed 30000 stays as it
// is.
Expected power(const char* name, const char* label, double def) {
    return {F, name, label, "Projector", def, 0, 20000, false, false, 0, 20000};
}

// The table is built on the first call and shared after that, so callers get a reference that
// stays valid. Rows stand in the order of declaration: a new parameter needs its row at the same
// place, or every row after it is compared with the wrong declaration.
const std::vector<Expected>& expectedParameters() {
    static const std::vector<Expected> rows = {
        {T, "Active", "Active", "Laser", 1},
        ref(ParameterKind::Sop, "Sop", "SOP", "Laser"),
        {ParameterKind::Menu,
         "Outputrate",
         "Output Rate",
         "Laser",
         0,
         0,
         1,
         false,
         false,
         0,
         1,
         1,
         "48000",
         {"48000", "96000", "192000"},
         {"48kHz", "96kHz", "192kHz"}},
        {ParameterKind::Menu,
         "Outputformat",
         "Output Format",
         "Laser",
         0,
         0,
         1,
         false,
         false,
         0,
         1,
         1,
         "XY RGB",
         {"XY RGB", "XY RGB Z", "XY RGB Y", "XY RGB L"},
         {"XY RGB", "XY RGB Z", "XY RGB Y", "XY RGB L"}},
        {I, "Outputpadding", "Output Stream Size", "Laser", 8, 0, 1, true, false, 5, 8},
        {F, "Padfps", "Pad FPS", "Laser", 0, 0, 100, true, false, 0, 100},
        {F, "Padphase", "Pad Phase", "Laser", 0, 0, 1, true, true, 0, 1},
        {T, "Debugblanking", "Debug Blanking", "Laser", 0},
        {T, "Debugticks", "Debug Ticks", "Laser", 0},
        {F, "Debugtickinterval", "Debug Tick Interval", "Laser", 1.0, 0.001, 10, true, false, 0.001,
         10},

        {F, "Stepsize", "Step Size", "Scanning", 0.01, 0.0001, 0.05, true, false, 0.0001, 0.02},
        {F, "Bstepsize", "Blanking Step Size", "Scanning", 0.01, 0.0001, 0.05, true, false, 0.0001,
         0.02},
        ms("Mincornerhold", "Minimum Corner Hold", "Scanning", 0.05),
        ms("Maxcornerhold", "Maximum Corner Hold", "Scanning", 0.2),
        ref(ParameterKind::Chop, "Cornerholdchop", "Corner Hold Lookup CHOP", "Scanning"),
        ms("Powerreducepredelay", "Power Reduce Pre Delay", "Scanning", 0.053),
        ms("Powerreducepostdelay", "Power Reduce Post Delay", "Scanning", 0.09),
        ref(ParameterKind::Chop, "Powerreducelookup", "Power Reduce Lookup", "Scanning"),
        {F, "Closedshapeoverlap", "Closed Shape Overlap", "Scanning", 0.15, 0, 1, false, false, 0,
         1},
        ms("Dgcpredelay", "DGC Pre Delay", "Scanning", 0.2),
        ms("Dgcpostdelay", "DGC Post Delay", "Scanning", 1.0),
        {F, "Dgcoutputdelay", "DGC Output Delay", "Scanning", -0.16, -0.1, 0.1, false, false, -0.1,
         0.1},

        {T, "Colorconversion", "Color Conversion", "Color", 0},
        ms("Preblankon", "Pre Blanking On Delay", "Color", 0.11),
        ms("Postblankon", "Post Blanking On Delay", "Color", 0.074),
        ms("Preblankoff", "Pre Blanking Off Delay", "Color", 0.185),
        ms("Postblankoff", "Post Blanking Off Delay", "Color", 0.074),
        {F, "Colordelay", "Color Delay", "Color", 0, 0, 1, false, false, 0, 1},
        {T, "Interpolatecolors", "Interpolate Colors", "Color", 1},
        ref(ParameterKind::Chop, "Brightnesscurvechop", "Brightness Curve Lookup CHOP", "Color"),

        {T, "Enablesoftedge", "Enable Soft Edge", "Mapping", 0},
        {F, "Softedgew", "Soft Edge Left/Right", "Mapping", 0.1, 0, 1, true, false, 0, 1, 2},
        {F, "Softedgeh", "Soft Edge Top/Bottom", "Mapping", 0.1, 0, 1, true, false, 0, 1, 2},
        {T, "Enablegridwarp", "Enable Grid Warp", "Mapping", 0},
        ref(ParameterKind::Top, "Gridwarp", "Grid Warp TOP", "Mapping"),

        {F, "Brushdelay", "Brush Delay", "QV.stroke", 3.0, 0, 10, false, false, 0, 10},

        wavelength("Wavelengthred", "Red Wavelength (nm)", 638, 630, 650),
        wavelength("Wavelengthgreen", "Green Wavelength (nm)", 525, 520, 535),
        wavelength("Wavelengthblue", "Blue Wavelength (nm)", 445, 445, 455),
        wavelength("Wavelengthyellow", "Yellow Wavelength (nm)", 577, 570, 580),
        wavelength("Wavelengthcyan", "Cyan Wavelength (nm)", 488, 480, 500),
        power("Powerred", "Red Power (mW)", 8000),
        power("Powergreen", "Green Power (mW)", 8000),
        power("Powerblue", "Blue Power (mW)", 8000),
        power("Poweryellow", "Yellow Power (mW)", 6000),
        power("Powercyan", "Cyan Power (mW)", 5000),
        ref(ParameterKind::Chop, "Colorspacechop", "Color Space CHOP", "Projector"),
    };
    return rows;
}

// Covers the whole panel, so adding, removing, renaming or reordering a parameter fails here until
// the table follows.
TEST(RayforgeParameters, DeclarationsMatchTheTableInOrder) {
    auto node = makeNode();
    const auto& declared = node->parameters();
    const auto& expected = expectedParameters();
    // Fatal, because the loop uses one index for both lists and would run past the end of a
    // shorter declaration list.
    ASSERT_EQ(declared.size(), expected.size());
    EXPECT_TRUE(node->hostErrors().empty());

    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const auto& d = declared[i].declaration;
        // Names the row in every failure below, as the expectations themselves show only the
        // values that differ.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(d.name, e.name);
        EXPECT_EQ(d.kind, e.kind);
        EXPECT_EQ(d.label, e.label);
        EXPECT_EQ(d.page, e.page);
        // Each kind is compared only on the fields that matter to it. A row's unused fields keep
        // their initial values and are not checked.
        if (qv::host::isNumeric(e.kind)) {
            EXPECT_EQ(d.size, e.size);
            // Soft Edge Left/Right has size 2, so its default of 0.1 and its limits are checked
            // twice, once for each component.
            for (int c = 0; c < e.size; ++c) {
                EXPECT_DOUBLE_EQ(d.defaultValues[c], e.def);
                EXPECT_DOUBLE_EQ(d.minValues[c], e.min);
                EXPECT_DOUBLE_EQ(d.maxValues[c], e.max);
                EXPECT_EQ(d.clampMins[c], e.clampMin);
                EXPECT_EQ(d.clampMaxes[c], e.clampMax);
                EXPECT_DOUBLE_EQ(d.minSliders[c], e.sliderMin);
                EXPECT_DOUBLE_EQ(d.maxSliders[c], e.sliderMax);
            }
        } else {
            EXPECT_EQ(d.defaultText, e.text);
            EXPECT_EQ(d.menuNames, e.menuNames);
            EXPECT_EQ(d.menuLabels, e.menuLabels);
        }
    }
}

// Reads the values held by the node itself, where the table test looks at what was declared.
TEST(RayforgeParameters, NewNodeShowsItsDefaults) {
    auto node = makeNode();
    EXPECT_EQ(node->parameter("Outputrate").text, "48000");
    EXPECT_EQ(node->parameter("Outputformat").text, "XY RGB");
    EXPECT_EQ(node->parameter("Outputpadding").values[0], 8.0);
    EXPECT_EQ(node->parameter("Active").values[0], 1.0);
    // This default lies below the declared minimum of -0.1. As that end is not clamped, the value
    // is kept and not raised to the minimum.
    EXPECT_DOUBLE_EQ(node->parameter("Dgcoutputdelay").values[0], -0.16);
}

TEST(RayforgeParameters, TypedValuesAreHeldByTheirClamps) {
    struct Case {
        const char* name;
        const char* typed;
        double held;
    };
    // The cases pair clamped ends with open ones. Stepsize is clamped only from below: 0 rises to
    // 0.0001, while 0.3 passes both the slider's end at 0.02 and the maximum of 0.05.
    // Outputpadding likewise lifts -5 to 0 but keeps 40, although its slider ends at 8.
    const Case cases[] = {
        {"Padphase", "2", 1.0},
        {"Padphase", "-1", 0.0},
        {"Outputpadding", "-5", 0.0},
        {"Outputpadding", "40", 40.0},
        {"Wavelengthred", "700", 650.0},
        {"Wavelengthblue", "400", 445.0},
        {"Stepsize", "0", 0.0001},
        {"Stepsize", "0.3", 0.3},
        {"Debugtickinterval", "0", 0.001},
        {"Dgcoutputdelay", "-3", -3.0},
        {"Powerred", "30000", 30000.0},
    };
    // One node serves all cases. Each case sets the parameter it then reads, so values left by
    // earlier cases do not matter.
    auto node = makeNode();
    for (const auto& c : cases) {
        node->setPar(c.name, c.typed);
        EXPECT_DOUBLE_EQ(node->parameter(c.name).values[0], c.held) << c.name << " = " << c.typed;
    }
}

}  // namespace
