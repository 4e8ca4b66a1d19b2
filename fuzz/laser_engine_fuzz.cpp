// The laser path engine from hostile geometry and settings: positions, colours and attributes
// with NaNs, infinities and huge values, point indices outside the point list, holds, delays
// and curves at their extremes. Oracles: every output sample is finite and every position lies
// within -1..1; slices of random sizes play the same first frame as one slice; the samples
// played are the frame's own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CPlusPlus_Common.h"
#include "fuzz/fuzz_bytes.h"
#include "laser_output/color/color_space_chop.h"
#include "laser_output/engine/geometry_source.h"
#include "laser_output/engine/laser_path_engine.h"
#include "laser_output/engine/sample_count.h"
#include "laser_output/operator/lookup_curve_chop.h"

using namespace qv::laser;
using qv::fuzz::check;
using qv::fuzz::FuzzBytes;

namespace {

constexpr int32_t kRates[] = {48000, 96000, 192000};
constexpr int32_t kMostSamples = 40000;
// Holds and delays of up to this many ms, overlaps of up to this many turns of the shape.
constexpr double kLongestSpanMs = 100.0;
constexpr double kLongestOverlap = 2.0;
// A frame longer than this is built once and checked for finite samples inside the square,
// not played three times: at the engine's 5 s cut and 192 kHz, with colour conversion, soft
// edge and a warp grid, three builds take seconds on a loaded machine.
constexpr double kLongestReplayedFrameSeconds = 0.5;
constexpr double kLongestPathSeconds = 0.25;
const std::vector<std::string> kChannels{"x", "y", "r", "g", "b", "yellow", "l", "dgc"};

double hostileDouble(FuzzBytes& in) {
    switch (in.u8() % 8) {
        case 0:
            return in.f64();
        case 1:
            return std::numeric_limits<double>::quiet_NaN();
        case 2:
            return std::numeric_limits<double>::infinity();
        case 3:
            return -std::numeric_limits<double>::infinity();
        case 4:
            return 0.0;
        default:
            return static_cast<double>(in.i32()) / 65536.0;
    }
}

float hostileFloat(FuzzBytes& in) {
    switch (in.u8() % 8) {
        case 0:
            return in.f32();
        case 1:
            return std::numeric_limits<float>::quiet_NaN();
        case 2:
            return (in.flag() ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
        case 3:
            return (in.flag() ? 1.0f : -1.0f) * 1e30f;
        default:
            return static_cast<float>(static_cast<int16_t>(in.u16())) / 16384.0f;
    }
}

// A hold or delay in ms, or the closed-shape overlap: hostile, but a finite one within
// +-longest. Larger ones only make longer frames (the engine cuts a frame at 5 s of samples);
// the infinities still reach the engine's saturation.
double hostileSpan(FuzzBytes& in, double longest) {
    const double v = hostileDouble(in);
    return std::isfinite(v) ? std::clamp(v, -longest, longest) : v;
}

// The cook's step size: never below 0.0001, NaN included, since the samplers divide by it.
double stepSize(FuzzBytes& in) {
    const double v = hostileDouble(in);
    return v > 0.0001 ? v : 0.0001;
}

// A curve as the cook reads it from a lookup CHOP of the given samples.
LookupCurve curve(FuzzBytes& in) {
    std::vector<float> samples(in.u8());
    for (float& s : samples) {
        s = hostileFloat(in);
    }
    const float* channels[] = {samples.data()};
    const char* names[] = {"chan1"};
    TD::OP_CHOPInput chop{};
    chop.numChannels = 1;
    chop.numSamples = static_cast<int32_t>(samples.size());
    chop.channelData = channels;
    chop.nameData = names;
    return readLookupCurve(&chop);
}

LaserParameters settings(FuzzBytes& in, std::vector<float>& warpTexels, WarpGrid& warp) {
    LaserParameters p;
    p.outputRate = kRates[in.u8() % 3];
    const uint8_t flags = in.u8();
    p.debugBlanking = flags & 1;
    p.debugTicks = flags & 2;
    p.colorConversion = flags & 4;
    p.interpolateColors = flags & 8;
    p.softEdgeEnabled = flags & 16;
    p.gridWarpEnabled = flags & 32;
    p.gridWarpTexture = flags & 64;
    p.padFps = hostileDouble(in);
    p.padPhase = hostileDouble(in);
    for (double* v : {&p.debugTickInterval, &p.minCornerHold, &p.maxCornerHold,
                      &p.powerReducePreDelay, &p.powerReducePostDelay}) {
        *v = hostileSpan(in, kLongestSpanMs);
    }
    p.closedShapeOverlap = hostileSpan(in, kLongestOverlap);
    for (double* v : {&p.dgcPreDelay, &p.dgcPostDelay, &p.dgcOutputDelay, &p.preBlankOn,
                      &p.postBlankOn, &p.preBlankOff, &p.postBlankOff, &p.colorDelay}) {
        *v = hostileSpan(in, kLongestSpanMs);
    }
    for (double* v :
         {&p.softEdgeWidth[0], &p.softEdgeWidth[1], &p.softEdgeHeight[0], &p.softEdgeHeight[1]}) {
        *v = hostileDouble(in);
    }
    p.brushDelay = hostileSpan(in, kLongestSpanMs);
    p.stepSize = stepSize(in);
    p.blankStepSize = stepSize(in);
    p.cornerHoldCurve = curve(in);
    if (p.cornerHoldCurve.empty()) {
        p.cornerHoldCurve = {0.0f, 0.5f, 1.0f};
    }
    p.powerReduceCurve = curve(in);
    if (p.powerReduceCurve.empty()) {
        p.powerReduceCurve = {0.0f};
    }
    p.brightnessCurve = curve(in);
    if (p.colorConversion) {
        for (std::size_t i = 0; i < p.wavelengths.size(); ++i) {
            p.wavelengths[i] = in.flag() ? in.i32() : 400 + in.u8() * 2;
            p.powers[i] = hostileDouble(in);
        }
        std::array<float, 8> values{};
        for (float& v : values) {
            v = in.flag() ? hostileFloat(in) : static_cast<float>(in.u8()) / 255.0f;
        }
        const char* names[] = {"rx", "ry", "gx", "gy", "bx", "by", "wx", "wy"};
        const float* samples[8];
        for (std::size_t i = 0; i < 8; ++i) {
            samples[i] = &values[i];
        }
        if (const auto parsed = parseColorSpaceChop({8, 1, names, samples})) {
            p.targetColorSpace = *parsed;
        }
    }
    if (p.gridWarpTexture) {
        warp.width = in.u8() % 9;
        warp.height = in.u8() % 9;
        warp.depth = 1;
        warp.twoFloats = in.flag();
        warpTexels.resize(std::size_t{warp.width} * warp.height * 2);
        for (float& t : warpTexels) {
            t = hostileFloat(in);
        }
        warp.texels = warpTexels.data();
        warp.bytes = warpTexels.size() * sizeof(float);
    }
    return p;
}

LaserGeometry geometry(FuzzBytes& in) {
    LaserGeometry g;
    const int points = in.u8();
    for (int i = 0; i < points; ++i) {
        const float x = hostileFloat(in);
        g.addPoint(x, hostileFloat(in));
    }
    const uint8_t present = in.u8();
    for (int a = 0; a < PointAttributeCount; ++a) {
        if (present & (1 << a)) {
            g.attributes[static_cast<std::size_t>(a)].resize(static_cast<std::size_t>(points));
            for (float& v : g.attributes[static_cast<std::size_t>(a)]) {
                v = hostileFloat(in);
            }
        }
    }
    const int polygons = in.u8() % 64;
    for (int k = 0; k < polygons; ++k) {
        std::vector<int32_t> indices(in.u8() % 32);
        for (int32_t& index : indices) {
            const uint8_t i = in.u8();
            // Now and then an index outside the point list, as a broken SOP could give.
            index = i == 255 ? in.i32() : i % std::max(points, 1);
        }
        g.addPolygon(indices, in.flag());
    }
    if (present & 128) {
        g.colorIndex = static_cast<LaserGeometry::ColorIndex>(in.u8() % 3);
        const std::size_t count = g.colorIndex == LaserGeometry::ColorIndex::Point ? g.points.size()
                                  : g.colorIndex == LaserGeometry::ColorIndex::Vertex
                                      ? g.vertices.size()
                                      : g.polygons.size();
        g.colors.resize(count);
        for (LaserGeometry::Color& c : g.colors) {
            c = {hostileFloat(in), hostileFloat(in), hostileFloat(in)};
        }
    }
    return g;
}

// Every segment of the geometry is at most a diagonal of the square long (the engine clips
// positions to it), lit or blanked: steps no shorter than this keep the paths to
// kLongestPathSeconds of samples, however many polygons there are.
void boundPathSteps(LaserParameters& p, const LaserGeometry& g) {
    int64_t segments = static_cast<int64_t>(g.polygons.size());
    for (const LaserGeometry::Polygon& polygon : g.polygons) {
        segments += polygon.count;
    }
    const double shortest =
        static_cast<double>(segments) * 2.0 * std::sqrt(2.0) / (kLongestPathSeconds * p.outputRate);
    p.stepSize = std::max(p.stepSize, shortest);
    p.blankStepSize = std::max(p.blankStepSize, shortest);
}

class FixedSource final : public GeometrySource {
  public:
    explicit FixedSource(LaserGeometry g) : fixed(std::move(g)) {}
    const LaserGeometry& geometry() override { return fixed; }

  private:
    LaserGeometry fixed;
};

struct Output {
    std::map<std::string, std::vector<float>> channels;

    explicit Output(int32_t samples) {
        for (const std::string& name : kChannels) {
            channels[name].assign(static_cast<std::size_t>(samples), 99.0f);
            // An empty slice still binds its channels: a null buffer would count as missing.
            channels[name].reserve(1);
        }
    }
    // Binds the channels from sample `at` on.
    LaserPathEngine::ChannelMap map(int32_t at) {
        LaserPathEngine::ChannelMap m;
        for (auto& [name, buffer] : channels) {
            m[name] = buffer.data() + at;
        }
        return m;
    }
};

void start(LaserPathEngine& engine, const LaserParameters& p, const WarpGrid& warp) {
    engine.setParameters(p);
    if (p.gridWarpTexture) {
        engine.offerGridWarp(warp);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    std::vector<float> warpTexels;
    WarpGrid warp;
    LaserParameters p = settings(in, warpTexels, warp);
    FixedSource source(geometry(in));
    boundPathSteps(p, source.geometry());

    std::vector<int32_t> slices;
    int32_t total = 0;
    while (in.remaining() >= 2 && total < kMostSamples) {
        const int32_t n = std::min<int32_t>(in.u16() % 8192, kMostSamples - total);
        slices.push_back(n);
        total += n;
    }
    if (slices.empty()) {
        slices = {1000};
        total = 1000;
    }

    // The first frame, made whole by an engine that has played one sample of it.
    LaserPathEngine first;
    start(first, p, warp);
    if (first.hasError()) {
        return 0;  // the node shows the error and outputs silence
    }
    Output sample(1);
    first.writeChannels(sample.map(0), 1, &source);
    const std::vector<LaserSample> frame = first.currentFrame();
    if (static_cast<double>(frame.size()) > kLongestReplayedFrameSeconds * p.outputRate) {
        for (const LaserSample& s : frame) {
            check(std::isfinite(s.x) && std::isfinite(s.y) && std::fabs(s.x) <= 1.0f &&
                      std::fabs(s.y) <= 1.0f,
                  "every position of a long frame within -1..1");
        }
        return 0;
    }

    LaserPathEngine whole;
    start(whole, p, warp);
    Output one(total);
    check(whole.writeChannels(one.map(0), total, &source), "every channel is bound");

    LaserPathEngine sliced;
    start(sliced, p, warp);
    Output parts(total);
    int32_t at = 0;
    for (const int32_t n : slices) {
        // Each cook offers the warp grid again, as the operator does.
        start(sliced, p, warp);
        check(sliced.writeChannels(parts.map(at), n, &source), "every channel is bound");
        at += n;
    }

    for (const std::string& name : kChannels) {
        for (const float v : one.channels[name]) {
            check(std::isfinite(v), "every output sample is finite");
        }
        for (const float v : parts.channels[name]) {
            check(std::isfinite(v), "every output sample is finite");
        }
    }
    for (const Output* out : {&one, &parts}) {
        const auto& xs = out->channels.at("x");
        const auto& ys = out->channels.at("y");
        for (std::size_t k = 0; k < xs.size(); ++k) {
            check(std::fabs(xs[k]) <= 1.0f && std::fabs(ys[k]) <= 1.0f,
                  "every position within -1..1");
        }
    }

    const bool padded = p.padFps >= 1.0;
    const std::size_t compared =
        padded ? 0 : std::min<std::size_t>(frame.size(), static_cast<std::size_t>(total));
    for (const std::string& name : kChannels) {
        const auto& a = one.channels[name];
        const auto& b = parts.channels[name];
        check(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(compared), b.begin()),
              "slices of random sizes play the first frame as one slice does");
    }
    // The delay lines shift the channel groups against each other by delaying the others: the
    // positions pass through a line unless the colours, DGC and brush are all delayed after
    // them, the colours unless they are all delayed before them.
    const int32_t colour = msToSampleCount(p.colorDelay, p.outputRate);
    const int32_t dgc = msToSampleCount(p.dgcOutputDelay, p.outputRate);
    const int32_t brush = msToSampleCount(p.brushDelay, p.outputRate);
    const bool positionsUndelayed = colour >= 0 && dgc >= 0 && brush <= 0;
    const bool coloursUndelayed = colour <= 0 && dgc >= 0 && brush <= 0;
    for (std::size_t k = 0; k < compared; ++k) {
        if (positionsUndelayed) {
            check(one.channels["x"][k] == frame[k].x && one.channels["y"][k] == frame[k].y,
                  "the positions played are the frame's");
        }
        if (coloursUndelayed && !p.debugTicks) {
            check(one.channels["r"][k] == frame[k].color.r &&
                      one.channels["g"][k] == frame[k].color.g &&
                      one.channels["b"][k] == frame[k].color.b,
                  "the colours played are the frame's");
        }
    }
    return 0;
}
