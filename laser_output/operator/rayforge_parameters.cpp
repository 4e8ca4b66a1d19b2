/*
 * Declares the operator's parameters to the host, page by page. Small helpers fill the host's
 * parameter descriptors, the page functions append them to the manager, and setupParameters runs
 * the pages in turn. Most defaults come from one default-constructed LaserParameters, so a change
 * there also changes what a new operator shows. The parameter names are the keys by which the cook
 * reads the values back, so a name must change in both places at once.
 */
#include <array>
#include <cctype>
#include <string>

#include "laser_output/engine/laser_parameters.h"
#include "laser_output/operator/rayforge.h"
#include "platform/entry_guard.h"

namespace qv::laser {
namespace {

// The min and max bind a typed value only where the matching clamp flag is set; the slider limits
// just shape the slider's travel. With kStepRange the slider ends at 0.02, yet a typed 0.5 is
// accepted because the upper end is not clamped.
struct Range {
    double min;
    double max;
    bool clampMin;
    bool clampMax;
    double sliderMin;
    double sliderMax;
};

// Gives the first components entries the same default and range. The count must fit the
// descriptor's fixed arrays, and a caller whose components differ in default overwrites them
// afterwards.
TD::OP_NumericParameter numeric(const char* name, const char* label, const char* page,
                                double defaultValue, const Range& range, int components = 1) {
    TD::OP_NumericParameter np(name);
    np.label = label;
    np.page = page;
    for (int i = 0; i < components; ++i) {
        np.defaultValues[i] = defaultValue;
        np.minValues[i] = range.min;
        np.maxValues[i] = range.max;
        np.clampMins[i] = range.clampMin;
        np.clampMaxes[i] = range.clampMax;
        np.minSliders[i] = range.sliderMin;
        np.maxSliders[i] = range.sliderMax;
    }
    return np;
}

TD::OP_NumericParameter toggle(const char* name, const char* label, const char* page, bool on) {
    TD::OP_NumericParameter np(name);
    np.label = label;
    np.page = page;
    np.defaultValues[0] = on ? 1.0 : 0.0;
    return np;
}

// Serves operator references and menus alike. For a menu the default is an entry's name, not its
// label: "48000" selects the entry labelled "48kHz".
TD::OP_StringParameter reference(const char* name, const char* label, const char* page,
                                 const char* defaultValue = "") {
    TD::OP_StringParameter sp(name);
    sp.label = label;
    sp.page = page;
    sp.defaultValue = defaultValue;
    return sp;
}

// Milliseconds and distances that may not go negative but have no hard upper limit.
constexpr Range kNonNegativeUnit{0.0, 1.0, true, false, 0.0, 1.0};
// The lower clamp keeps the step above zero, because a stroke is cut into its length divided by
// the step.
constexpr Range kStepRange{0.0001, 0.05, true, false, 0.0001, 0.02};

void appendLaserPage(TD::OP_ParameterManager& m, const LaserParameters& d) {
    const char* page = "Laser";
    m.appendToggle(toggle("Active", "Active", page, true));
    m.appendSOP(reference("Sop", "SOP", page));

    const char* rateNames[] = {"48000", "96000", "192000"};
    const char* rateLabels[] = {"48kHz", "96kHz", "192kHz"};
    // getOutputInfo reads this menu as an index and turns it into a sample rate, so the order of
    // the entries is part of the contract: 0 is 48000, 1 is 96000 and 2 is 192000.
    m.appendMenu(reference("Outputrate", "Output Rate", page, "48000"), 3, rateNames, rateLabels);

    const char* formats[] = {"XY RGB", "XY RGB Z", "XY RGB Y", "XY RGB L"};
    // One array gives both names and labels. The entry's position is the format number passed to
    // outputChannelNames, so "XY RGB Z" is 1.
    m.appendMenu(reference("Outputformat", "Output Format", page, "XY RGB"), 4, formats, formats);

    // The maximum of 1 is not clamped, so the default of 8 stands. The slider starts at 5, the
    // number of channels in XY RGB; at 8 that format leaves three for padding.
    m.appendInt(
        numeric("Outputpadding", "Output Stream Size", page, 8, {0.0, 1.0, true, false, 5, 8}));
    m.appendFloat(
        numeric("Padfps", "Pad FPS", page, d.padFps, {0.0, 100.0, true, false, 0.0, 100.0}));
    // Clamped at both ends because it is a share: the part of a frame's padding that goes before
    // the frame, with the rest after it.
    m.appendFloat(
        numeric("Padphase", "Pad Phase", page, d.padPhase, {0.0, 1.0, true, true, 0.0, 1.0}));
    m.appendToggle(toggle("Debugblanking", "Debug Blanking", page, d.debugBlanking));
    m.appendToggle(toggle("Debugticks", "Debug Ticks", page, d.debugTicks));
    m.appendFloat(numeric("Debugtickinterval", "Debug Tick Interval", page, d.debugTickInterval,
                          {0.001, 10.0, true, false, 0.001, 10.0}));
}

void appendScanningPage(TD::OP_ParameterManager& m, const LaserParameters& d) {
    const char* page = "Scanning";
    m.appendFloat(numeric("Stepsize", "Step Size", page, d.stepSize, kStepRange));
    m.appendFloat(numeric("Bstepsize", "Blanking Step Size", page, d.blankStepSize, kStepRange));
    m.appendFloat(
        numeric("Mincornerhold", "Minimum Corner Hold", page, d.minCornerHold, kNonNegativeUnit));
    m.appendFloat(
        numeric("Maxcornerhold", "Maximum Corner Hold", page, d.maxCornerHold, kNonNegativeUnit));
    m.appendCHOP(reference("Cornerholdchop", "Corner Hold Lookup CHOP", page));
    m.appendFloat(numeric("Powerreducepredelay", "Power Reduce Pre Delay", page,
                          d.powerReducePreDelay, kNonNegativeUnit));
    m.appendFloat(numeric("Powerreducepostdelay", "Power Reduce Post Delay", page,
                          d.powerReducePostDelay, kNonNegativeUnit));
    m.appendCHOP(reference("Powerreducelookup", "Power Reduce Lookup", page));
    m.appendFloat(numeric("Closedshapeoverlap", "Closed Shape Overlap", page, d.closedShapeOverlap,
                          {0.0, 1.0, false, false, 0.0, 1.0}));
    m.appendFloat(numeric("Dgcpredelay", "DGC Pre Delay", page, d.dgcPreDelay, kNonNegativeUnit));
    m.appendFloat(
        numeric("Dgcpostdelay", "DGC Post Delay", page, d.dgcPostDelay, kNonNegativeUnit));
    // Unclamped and signed, so the output can be shifted either way; the slider is centred on
    // zero.
    m.appendFloat(numeric("Dgcoutputdelay", "DGC Output Delay", page, d.dgcOutputDelay,
                          {-0.1, 0.1, false, false, -0.1, 0.1}));
}

void appendColorPage(TD::OP_ParameterManager& m, const LaserParameters& d) {
    const char* page = "Color";
    m.appendToggle(toggle("Colorconversion", "Color Conversion", page, d.colorConversion));
    m.appendFloat(
        numeric("Preblankon", "Pre Blanking On Delay", page, d.preBlankOn, kNonNegativeUnit));
    m.appendFloat(
        numeric("Postblankon", "Post Blanking On Delay", page, d.postBlankOn, kNonNegativeUnit));
    m.appendFloat(
        numeric("Preblankoff", "Pre Blanking Off Delay", page, d.preBlankOff, kNonNegativeUnit));
    m.appendFloat(
        numeric("Postblankoff", "Post Blanking Off Delay", page, d.postBlankOff, kNonNegativeUnit));
    // The slider starts at zero, but without clamps a negative delay can still be typed.
    m.appendFloat(numeric("Colordelay", "Color Delay", page, d.colorDelay,
                          {0.0, 1.0, false, false, 0.0, 1.0}));
    m.appendToggle(toggle("Interpolatecolors", "Interpolate Colors", page, d.interpolateColors));
    m.appendCHOP(reference("Brightnesscurvechop", "Brightness Curve Lookup CHOP", page));
}

void appendMappingPage(TD::OP_ParameterManager& m, const LaserParameters& d) {
    const char* page = "Mapping";
    m.appendToggle(toggle("Enablesoftedge", "Enable Soft Edge", page, d.softEdgeEnabled));

    // numeric gives both components one default, so the two sides are set separately below. The 2
    // here and the 2 in appendFloat must agree, or a component would lack its range.
    auto width = numeric("Softedgew", "Soft Edge Left/Right", page, 0.0, kNonNegativeUnit, 2);
    width.defaultValues[0] = d.softEdgeWidth[0];
    width.defaultValues[1] = d.softEdgeWidth[1];
    m.appendFloat(width, 2);

    auto height = numeric("Softedgeh", "Soft Edge Top/Bottom", page, 0.0, kNonNegativeUnit, 2);
    height.defaultValues[0] = d.softEdgeHeight[0];
    height.defaultValues[1] = d.softEdgeHeight[1];
    m.appendFloat(height, 2);

    m.appendToggle(toggle("Enablegridwarp", "Enable Grid Warp", page, d.gridWarpEnabled));
    m.appendTOP(reference("Gridwarp", "Grid Warp TOP", page));
}

void appendStrokePage(TD::OP_ParameterManager& m, const LaserParameters& d) {
    m.appendFloat(numeric("Brushdelay", "Brush Delay", "QV.stroke", d.brushDelay,
                          {0.0, 10.0, false, false, 0.0, 10.0}));
}

void appendProjectorPage(TD::OP_ParameterManager& m, const LaserParameters& d) {
    const char* page = "Projector";
    struct Diode {
        const char* name;
        const char* label;
        double min;
        double max;
    };
    // The order must match the indices of LaserParameters::wavelengths, which supplies the default
    // for entry i: red, green, blue, yellow, cyan.
    static constexpr std::array<Diode, 5> wavelengths{{
        {"Wavelengthred", "Red Wavelength (nm)", 630, 650},
        {"Wavelengthgreen", "Green Wavelength (nm)", 520, 535},
        {"Wavelengthblue", "Blue Wavelength (nm)", 445, 455},
        {"Wavelengthyellow", "Yellow Wavelength (nm)", 570, 580},
        {"Wavelengthcyan", "Cyan Wavelength (nm)", 480, 500},
    }};
    for (std::size_t i = 0; i < wavelengths.size(); ++i) {
        const Diode& w = wavelengths[i];
        // The diode's band is a hard limit as well as the slider's range, so red cannot leave 630
        // to 650.
        m.appendInt(numeric(w.name, w.label, page, d.wavelengths[i],
                            {w.min, w.max, true, true, w.min, w.max}));
    }

    // Same order as LaserParameters::powers, for the same reason.
    static constexpr std::array<const char*, 5> words{"Red", "Green", "Blue", "Yellow", "Cyan"};
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string lower = words[i];
        for (char& c : lower) {
            // Host parameter names take a capital only at the start, so "Red" has to become "red"
            // to give "Powerred". The cast to unsigned char is needed because tolower is undefined
            // for negative values other than EOF.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Both strings are named locals so that the pointers handed to numeric stay valid until
        // appendFloat returns.
        const std::string name = "Power" + lower;
        const std::string label = std::string(words[i]) + " Power (mW)";
        m.appendFloat(numeric(name.c_str(), label.c_str(), page, d.powers[i],
                              {0.0, 20000.0, false, false, 0.0, 20000.0}));
    }

    m.appendCHOP(reference("Colorspacechop", "Color Space CHOP", page));
}

}  // namespace

void Rayforge::setupParameters(TD::OP_ParameterManager* manager, void*) {
    if (manager == nullptr) {
        return;
    }
    // A host that throws out of a declaration gets the parameters declared so far.
    guardEntry([&] {
        // Built inside the guard, so an exception from constructing the defaults is caught too.
        const LaserParameters defaults;
        appendLaserPage(*manager, defaults);
        appendScanningPage(*manager, defaults);
        appendColorPage(*manager, defaults);
        appendMappingPage(*manager, defaults);
        appendStrokePage(*manager, defaults);
        appendProjectorPage(*manager, defaults);
    });
}

}  // namespace qv::laser
