// The inputs that the MS-ABI hosts and the stand-in host's reference run both serve the same
// plug-in DLL, so that every value the two runs write out must agree bit for bit. Plain numbers
// and inline functions only: the MS-ABI hosts have no C runtime to construct globals.
#pragma once

#include <stdint.h>

namespace qv::msabi::served {

constexpr int kFps = 60;

// QV.rayforge: a closed square and an open stroke, cooked in phases that add one kind of input
// after another.
constexpr int kPoints = 7;
constexpr int kPrimitives = 2;
constexpr int kSquareVertices = 4;
constexpr float kXy[kPoints][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f},
                                   {-0.25f, 0},    {0, 0.25f},    {0.25f, 0}};

// Point, vertex and primitive colours differ, so each shows when it is the one read.
enum class ColorClass { Point, Vertex, Primitive };
inline void color(ColorClass kind, int index, float rgba[4]) {
    const float step = static_cast<float>(index) / 8.0f;
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    switch (kind) {
        case ColorClass::Point:
            rgba[0] = 1.0f - step, rgba[1] = step, rgba[2] = 0.25f;
            break;
        case ColorClass::Vertex:
            rgba[0] = 0.125f, rgba[1] = 1.0f - step, rgba[2] = step;
            break;
        case ColorClass::Primitive:
            rgba[0] = step + 0.5f, rgba[1] = 0.375f, rgba[2] = 1.0f - step;
            break;
    }
}
inline int colorCount(ColorClass kind) {
    return kind == ColorClass::Primitive ? kPrimitives : kPoints;  // one vertex per point
}

// The seven per-point attributes the laser output reads, each with its own value per point.
constexpr int kFloatAttributes = 6;
constexpr const char* kFloatAttributeNames[kFloatAttributes] = {
    "QvtStepSizeFactor",    "QvtCorner", "QvtCornerHoldAdd", "QvtCornerHoldLookupFactor",
    "QvtCornerPowerReduce", "QvtBrush"};
inline float floatAttribute(int attribute, int point) {
    const float p = static_cast<float>(point);
    switch (attribute) {
        case 0:
            return 0.75f + p / 16.0f;
        case 1:
            return point % 3 == 1 ? 0.0f : 1.0f;
        case 2:
            return p / 64.0f;
        case 3:
            return 1.0f - p / 32.0f;
        case 4:
            return point % 2 ? 0.5f : 0.25f;
        default:
            return p / 8.0f;
    }
}
constexpr const char* kDgcAttributeName = "QvtDGC";
inline int32_t dgc(int point) {
    return point < kSquareVertices ? 2 : 5;
}

// Lookup curves served through the CHOP parameters, one channel each.
constexpr const char* kCornerHoldChop = "Cornerholdchop";
constexpr int kCornerHoldSamples = 5;
constexpr float kCornerHoldCurve[kCornerHoldSamples] = {0.0f, 0.125f, 0.25f, 0.625f, 1.0f};
constexpr const char* kPowerReduceChop = "Powerreducelookup";
constexpr int kPowerReduceSamples = 4;
constexpr float kPowerReduceCurve[kPowerReduceSamples] = {0.0f, 0.25f, 0.5f, 0.5f};
constexpr const char* kBrightnessChop = "Brightnesscurvechop";
constexpr int kBrightnessSamples = 5;
constexpr float kBrightnessCurve[kBrightnessSamples] = {0.0f, 0.375f, 0.5f, 0.75f, 1.0f};
// The target colour space: one sample per channel.
constexpr const char* kColorSpaceChop = "Colorspacechop";
constexpr int kColorSpaceChannels = 8;
constexpr const char* kColorSpaceNames[kColorSpaceChannels] = {"rx", "ry", "gx", "gy",
                                                               "bx", "by", "wx", "wy"};
constexpr float kColorSpace[kColorSpaceChannels] = {0.68f, 0.32f, 0.265f,  0.69f,
                                                    0.15f, 0.06f, 0.3127f, 0.329f};

// A grid-warp texture of two float channels whose every texel moves a little differently, so
// a flipped or transposed read shows.
constexpr uint32_t kWarpSize = 4;
inline float warpTexel(uint32_t x, uint32_t y, int channel) {
    return channel == 0
               ? 0.25f + 0.015625f * static_cast<float>(x + 2 * y)
               : -0.125f + 0.03125f * static_cast<float>(y) - 0.0078125f * static_cast<float>(x);
}

// A parameter the host sets as a user types it: a number, or the text of a menu or a path.
struct Setting {
    const char* name;
    double value;
    const char* text;
};

// Each phase applies its settings and serves its inputs, then cooks kPhaseFrames frames.
constexpr int kPhaseFrames = 5;
struct Phase {
    const char* what;
    bool sop;
    ColorClass colors;
    bool lookupChops;
    bool colorSpaceAndWarp;
    const Setting* settings;
    int numSettings;
};
constexpr Setting kWithSop[] = {{"Outputformat", 0, "XY RGB Z"},
                                {"Interpolatecolors", 1, nullptr},
                                {"Mincornerhold", 0.125, nullptr}};
constexpr Setting kWithConversion[] = {
    {"Colorconversion", 1, nullptr}, {"Enablegridwarp", 1, nullptr}, {"Powerblue", 1500, nullptr}};
constexpr Phase kPhases[] = {
    {"without a SOP", false, ColorClass::Point, false, false, nullptr, 0},
    {"point colours, lookup CHOPs", true, ColorClass::Point, true, false, kWithSop, 3},
    {"colour space CHOP, grid warp", true, ColorClass::Point, true, true, kWithConversion, 3},
    {"vertex colours", true, ColorClass::Vertex, true, true, nullptr, 0},
    {"primitive colours", true, ColorClass::Primitive, true, true, nullptr, 0}};
constexpr int kNumPhases = sizeof kPhases / sizeof kPhases[0];

// Glowscope: a laser stream of square frames with a frame marker each, x y r g b at 48 kHz.
constexpr int kStreamRate = 48000;
constexpr int kStreamSlice = kStreamRate / kFps;
constexpr int kStreamFrame = 200;
constexpr int kStreamCooks = 10;
constexpr int kStreamChannels = 5;
constexpr const char* kStreamNames[kStreamChannels] = {"x", "y", "r", "g", "b"};
inline float streamSample(int index, int channel) {
    const int at = index % kStreamFrame;
    if (at == 0 && channel >= 2)
        return -1.0f;
    // Round the square's four sides, a quarter of the frame each.
    const int side = at * 4 / kStreamFrame;
    const float u = static_cast<float>(at) * 4.0f / kStreamFrame - static_cast<float>(side);
    const float xs[4] = {-0.5f + u, 0.5f, 0.5f - u, -0.5f};
    const float ys[4] = {-0.5f, -0.5f + u, 0.5f, 0.5f - u};
    const float colours[3] = {1.0f, 0.5f, 0.0f};
    return channel == 0 ? xs[side] : channel == 1 ? ys[side] : colours[channel - 2];
}

// The previewer target only: it sends to 127.0.0.1:8300; the others are multicast.
constexpr uint16_t kPreviewerPort = 8300;
constexpr Setting kStreamSettings[] = {{"Sendcapture", 0, nullptr},
                                       {"Senddepence", 0, nullptr},
                                       {"Sendlightconverse", 0, nullptr},
                                       {"Sendwysiwyg", 0, nullptr},
                                       {"Sendqvglimpse", 1, nullptr}};

}  // namespace qv::msabi::served
