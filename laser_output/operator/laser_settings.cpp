/*
 * Reads the host's parameters by name into a fresh LaserParameters. The output rate is resolved
 * first because both step sizes are scaled by it. Each lookup curve is read against its
 * counterpart in the previous record, so continuity between cooks depends on the caller passing
 * its last record back in. The corner-hold and power-reduction curves get a fallback when their
 * CHOP yields nothing.
 */
#include "laser_output/operator/laser_settings.h"

#include "laser_output/operator/channel_layout.h"
#include "laser_output/operator/lookup_curve_chop.h"

namespace qv::laser {
namespace {

constexpr double kMinStepSize = 0.0001;

bool isOn(const TD::OP_Inputs& inputs, const char* name) {
    return inputs.getParInt(name) != 0;
}

// A step size given at 192 kHz, scaled to `rate`; never below 0.0001 (NaN included), since the
// samplers divide by it.
double scaledStepSize(double stepAt192k, std::int32_t rate) {
    // A single-precision quotient, widened; the step itself stays in double so that 0.01 at
    // 48 kHz is exactly 0.04, not 0.0399999991.
    const double factor = static_cast<double>(192000.0f / static_cast<float>(rate));
    // The factor is 4 at 48000, 2 at 96000 and 1 at 192000: with fewer samples per second, each
    // step must be longer to cover the same path in the same time.
    double v = stepAt192k * factor;
    // Negated so that NaN, which fails every comparison, also takes the minimum; testing `v <=
    // kMinStepSize` would let it through.
    if (!(v > kMinStepSize)) {
        v = kMinStepSize;
    }
    return v;
}

}  // namespace

std::int32_t outputSampleRate(const TD::OP_Inputs& inputs) {
    return sampleRateOfMenuIndex(inputs.getParInt("Outputrate"));
}

LaserParameters readLaserParameters(const TD::OP_Inputs& inputs,
                                    const LookupCurve& defaultCornerHoldCurve,
                                    const LaserParameters& previous) {
    LaserParameters p;
    p.outputRate = outputSampleRate(inputs);
    p.padFps = inputs.getParDouble("Padfps");
    p.padPhase = inputs.getParDouble("Padphase");
    p.debugBlanking = isOn(inputs, "Debugblanking");
    p.debugTicks = isOn(inputs, "Debugticks");
    p.debugTickInterval = inputs.getParDouble("Debugtickinterval");

    p.stepSize = scaledStepSize(inputs.getParDouble("Stepsize"), p.outputRate);
    p.blankStepSize = scaledStepSize(inputs.getParDouble("Bstepsize"), p.outputRate);
    p.minCornerHold = inputs.getParDouble("Mincornerhold");
    p.maxCornerHold = inputs.getParDouble("Maxcornerhold");
    p.cornerHoldCurve =
        readLookupCurve(inputs.getParCHOP("Cornerholdchop"), previous.cornerHoldCurve);
    // Covers a missing CHOP as well as one without samples. The curve stays empty after this only
    // if the caller's default is itself empty.
    if (p.cornerHoldCurve.empty()) {
        p.cornerHoldCurve = defaultCornerHoldCurve;
    }
    p.powerReducePreDelay = inputs.getParDouble("Powerreducepredelay");
    p.powerReducePostDelay = inputs.getParDouble("Powerreducepostdelay");
    p.powerReduceCurve =
        readLookupCurve(inputs.getParCHOP("Powerreducelookup"), previous.powerReduceCurve);
    if (p.powerReduceCurve.empty()) {
        // One block for every cook and instance: the curve is never written.
        static const LookupCurve noReduction{0.0f};
        p.powerReduceCurve = noReduction;
    }
    p.closedShapeOverlap = inputs.getParDouble("Closedshapeoverlap");
    p.dgcPreDelay = inputs.getParDouble("Dgcpredelay");
    p.dgcPostDelay = inputs.getParDouble("Dgcpostdelay");
    p.dgcOutputDelay = inputs.getParDouble("Dgcoutputdelay");

    p.colorConversion = isOn(inputs, "Colorconversion");
    p.preBlankOn = inputs.getParDouble("Preblankon");
    p.postBlankOn = inputs.getParDouble("Postblankon");
    p.preBlankOff = inputs.getParDouble("Preblankoff");
    p.postBlankOff = inputs.getParDouble("Postblankoff");
    p.colorDelay = inputs.getParDouble("Colordelay");
    p.interpolateColors = isOn(inputs, "Interpolatecolors");
    // Unlike the two curves above, this one has no fallback: without a usable CHOP it is handed on
    // empty.
    p.brightnessCurve =
        readLookupCurve(inputs.getParCHOP("Brightnesscurvechop"), previous.brightnessCurve);

    p.softEdgeEnabled = isOn(inputs, "Enablesoftedge");
    inputs.getParDouble2("Softedgew", p.softEdgeWidth[0], p.softEdgeWidth[1]);
    inputs.getParDouble2("Softedgeh", p.softEdgeHeight[0], p.softEdgeHeight[1]);
    p.gridWarpEnabled = isOn(inputs, "Enablegridwarp");
    // Records only that a TOP is assigned; its pixel format is not examined here.
    p.gridWarpTexture = inputs.getParTOP("Gridwarp") != nullptr;

    p.brushDelay = inputs.getParDouble("Brushdelay");
    static constexpr const char* wavelengthNames[] = {
        "Wavelengthred", "Wavelengthgreen", "Wavelengthblue", "Wavelengthyellow", "Wavelengthcyan"};
    static constexpr const char* powerNames[] = {"Powerred", "Powergreen", "Powerblue",
                                                 "Poweryellow", "Powercyan"};
    // One index pairs both name tables with the record's arrays, so their order must stay red,
    // green, blue, yellow, cyan. The loop is bounded by `wavelengths`: a sixth entry there would
    // read past the five names, and `powers` must be at least as long.
    for (std::size_t i = 0; i < p.wavelengths.size(); ++i) {
        p.wavelengths[i] = inputs.getParInt(wavelengthNames[i]);
        p.powers[i] = inputs.getParDouble(powerNames[i]);
    }
    return p;
}

}  // namespace qv::laser
