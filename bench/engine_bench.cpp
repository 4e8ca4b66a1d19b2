// Throughput of the laser path engine, as samples per CPU second and as a multiple of real
// time at the output rate.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "host/sop_geometry.h"
#include "host/v2023/sop_input.h"
#include "laser_output/engine/geometry_reader.h"
#include "laser_output/engine/laser_path_engine.h"
#include "laser_output/engine/polyline_sampler.h"
#include "laser_output/operator/sop_geometry_source.h"
#include "testing/laser_output/queue_delay_line.h"

using namespace qv::laser;

namespace {

std::vector<float> defaultCornerHoldCurve() {
    std::vector<float> curve(1000);
    for (int i = 0; i < 1000; ++i)
        curve[i] = std::min(static_cast<float>(i) / 500.0f, 1.0f);
    return curve;
}

// Defaults as the cook fills them at the given rate.
LaserParameters cookParameters(int32_t rate) {
    LaserParameters p;
    p.outputRate = rate;
    const double factor = static_cast<double>(192000.0f / static_cast<float>(rate));
    p.stepSize = 0.01 * factor;
    p.blankStepSize = 0.01 * factor;
    p.cornerHoldCurve = defaultCornerHoldCurve();
    p.powerReduceCurve = {0.0f};
    return p;
}

// A host SOP as the operator reads it when a frame starts.
struct BenchSop {
    explicit BenchSop(qv::host::SopGeometry g) : sop(std::move(g)) {}
    qv::host::v2023::SopInput sop;
    LaserGeometry storage;
    qv::laser::SopGeometrySource source{sop, storage};
};

// 50 open polylines of 20 random points in -1..1, with colours; another seed, other lines.
std::unique_ptr<BenchSop> typicalFrame(unsigned seed = 2024) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    qv::host::SopGeometry g;
    for (int line = 0; line < 50; ++line) {
        std::vector<int32_t> indices;
        for (int i = 0; i < 20; ++i) {
            indices.push_back(g.addPoint(coordinate(random), coordinate(random)));
            g.colors.emplace_back(level(random), level(random), level(random), 1.0f);
        }
        g.addLineStrip(indices);
    }
    return std::make_unique<BenchSop>(std::move(g));
}

class Channels {
  public:
    Channels(const std::vector<std::string>& names, int n) {
        for (const auto& name : names)
            buffers[name].assign(static_cast<size_t>(n), 0.0f);
        for (auto& [name, buffer] : buffers)
            map[name] = buffer.data();
    }
    std::map<std::string, std::vector<float>> buffers;
    LaserPathEngine::ChannelMap map;
};

void reportRealTime(benchmark::State& state, int64_t samples, int32_t rate) {
    state.SetItemsProcessed(samples);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
}

// (a) A typical frame streamed at 192 kHz in slices of 3200, frame builds included.
void BM_TypicalFrameStream(benchmark::State& state) {
    const int32_t rate = 192000;
    const int n = 3200;
    auto sop = typicalFrame();
    LaserPathEngine engine;
    engine.setParameters(cookParameters(rate));
    Channels channels({"x", "y", "r", "g", "b", "pad0", "pad1", "pad2"}, n);
    int64_t samples = 0;
    for (auto _ : state) {
        engine.writeChannels(channels.map, n, &sop->source);
        benchmark::ClobberMemory();
        samples += n;
    }
    state.counters["frame_samples"] = static_cast<double>(engine.currentFrame().size());
    reportRealTime(state, samples, rate);
}
BENCHMARK(BM_TypicalFrameStream)->Unit(benchmark::kMicrosecond);

// (a) again with new geometry at every cook (eight typical frames in turn), so that every frame
// reads and scans its lines afresh, as a SOP that changes at every host frame makes it.
void BM_TypicalFrameNewGeometry(benchmark::State& state) {
    const int32_t rate = 192000;
    const int n = 3200;
    std::vector<std::unique_ptr<BenchSop>> sops;
    for (unsigned seed = 2024; seed < 2032; ++seed)
        sops.push_back(typicalFrame(seed));
    LaserPathEngine engine;
    engine.setParameters(cookParameters(rate));
    Channels channels({"x", "y", "r", "g", "b", "pad0", "pad1", "pad2"}, n);
    int64_t samples = 0;
    std::size_t cook = 0;
    for (auto _ : state) {
        engine.writeChannels(channels.map, n, &sops[cook++ % sops.size()]->source);
        benchmark::ClobberMemory();
        samples += n;
    }
    reportRealTime(state, samples, rate);
}
BENCHMARK(BM_TypicalFrameNewGeometry)->Unit(benchmark::kMicrosecond);

// (b) One 10,000-point polyline without corners: a single long run through arcSample.
void BM_LongRunWithoutCorners(benchmark::State& state) {
    const int32_t rate = 192000;
    PolylineSampler sampler;
    sampler.setSettings(cookParameters(rate), nullptr);
    LaserPolyline line;
    for (int i = 0; i < 10000; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 10000.0;
        LaserPoint p;
        p.x = static_cast<float>(0.9 * std::cos(a));
        p.y = static_cast<float>(0.9 * std::sin(3.0 * a));
        line.points.push_back(p);
        line.attributes.emplace_back()[CornerAttribute] = 0.0f;
    }
    int64_t samples = 0;
    for (auto _ : state) {
        const std::vector<LaserSample> drawn = sampler.sampleLine(line, 1);
        benchmark::DoNotOptimize(drawn.data());
        samples += static_cast<int64_t>(drawn.size());
    }
    reportRealTime(state, samples, rate);
}
BENCHMARK(BM_LongRunWithoutCorners)->Unit(benchmark::kMicrosecond);

// (c) The writer alone with delays K = 5, B = 144, D = -8 at 48 kHz: a frame padded to one
// second, so builds are rare.
void BM_WriteChannelsWithDelays(benchmark::State& state) {
    const int32_t rate = 48000;
    const int n = 800;
    qv::host::SopGeometry g;
    g.addLineStrip({g.addPoint(-0.5f, 0.0f), g.addPoint(0.5f, 0.3f)});
    auto sop = std::make_unique<BenchSop>(std::move(g));
    LaserParameters p = cookParameters(rate);
    p.colorDelay = 0.1;
    p.brushDelay = 3.0;
    p.dgcOutputDelay = -0.16;
    p.padFps = 1.0;
    LaserPathEngine engine;
    engine.setParameters(p);
    Channels channels({"x", "y", "r", "g", "b", "l", "dgc"}, n);
    int64_t samples = 0;
    for (auto _ : state) {
        engine.writeChannels(channels.map, n, &sop->source);
        benchmark::ClobberMemory();
        samples += n;
    }
    reportRealTime(state, samples, rate);
}
BENCHMARK(BM_WriteChannelsWithDelays)->Unit(benchmark::kMicrosecond);

// The writer's plain copy: a padded frame played without delays.
void BM_WriteChannelsPlain(benchmark::State& state) {
    const int32_t rate = static_cast<int32_t>(state.range(0));
    const int n = 3200;
    qv::host::SopGeometry g;
    g.addLineStrip({g.addPoint(-0.5f, 0.0f), g.addPoint(0.5f, 0.3f)});
    auto sop = std::make_unique<BenchSop>(std::move(g));
    LaserParameters p = cookParameters(rate);
    p.padFps = 1.0;
    LaserPathEngine engine;
    engine.setParameters(p);
    Channels channels({"x", "y", "r", "g", "b"}, n);
    int64_t samples = 0;
    for (auto _ : state) {
        engine.writeChannels(channels.map, n, &sop->source);
        benchmark::ClobberMemory();
        samples += n;
    }
    reportRealTime(state, samples, rate);
}
BENCHMARK(BM_WriteChannelsPlain)->Arg(48000)->Arg(192000)->Unit(benchmark::kMicrosecond);

// Reading a frame's geometry from the SOP when it starts: one closed 32,768-point curve with
// colours and a corner attribute, through the host's SOP input into clipped polylines, against
// a plain pass over the same points.
qv::host::SopGeometry longCurveSop() {
    qv::host::SopGeometry g;
    std::vector<int32_t> indices;
    for (int i = 0; i < 32768; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 32768.0;
        indices.push_back(g.addPoint(static_cast<float>(0.8 * std::cos(a)),
                                     static_cast<float>(0.8 * std::sin(3.0 * a))));
        g.colors.emplace_back(0.5f, 0.25f, 1.0f, 1.0f);
    }
    g.addPolygon(indices, true);
    g.addFloatAttribute("QvtCorner", std::vector<float>(32768, 0.0f));
    return g;
}

void BM_SopRead(benchmark::State& state) {
    BenchSop sop(longCurveSop());
    std::vector<LaserPolyline> lines;
    int64_t points = 0;
    for (auto _ : state) {
        GeometryReader::read(sop.source.geometry(), true, lines);
        benchmark::DoNotOptimize(lines.data());
        points += 32768;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_SopRead)->Unit(benchmark::kMicrosecond);

void BM_SopPlainPass(benchmark::State& state) {
    BenchSop sop(longCurveSop());
    int64_t points = 0;
    for (auto _ : state) {
        const TD::Position* positions = sop.sop.getPointPositions();
        const TD::SOP_PrimitiveInfo prim = sop.sop.getPrimitive(0);
        float sum = 0.0f;
        for (int32_t i = 0; i < prim.numVertices; ++i)
            sum += positions[prim.pointIndices[i]].x + positions[prim.pointIndices[i]].y;
        benchmark::DoNotOptimize(sum);
        points += 32768;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_SopPlainPass)->Unit(benchmark::kMicrosecond);

// The first version's delay line (the tests' reference) against the ring buffer, one value at
// a time.
template <class Line>
void BM_ColorDelayLine(benchmark::State& state) {
    Line line;
    LaserColor c{0.5f, 0.25f, 0.125f, 0.0f, 0.0f, 0.5f};
    int64_t steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3200; ++i) {
            c.r = static_cast<float>(i);
            benchmark::DoNotOptimize(line.delayValue(157, c));
        }
        steps += 3200;
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_ColorDelayLine<QueueDelayLine<LaserColor>>)->Name("BM_ColorDelayLine/plain_queue");
BENCHMARK(BM_ColorDelayLine<DelayLine<LaserColor>>)->Name("BM_ColorDelayLine/ring_buffer");

// The same steps as the writer takes them: a slice of each colour row through a line of its
// own, each step one sample of all four rows.
void BM_ColorDelayLineBlocks(benchmark::State& state) {
    std::array<DelayLine<float>, 4> lines;
    std::vector<float> in(3200);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i);
    std::vector<float> out(3200);
    int64_t steps = 0;
    for (auto _ : state) {
        for (DelayLine<float>& line : lines) {
            line.delay(157, in, out);
            benchmark::DoNotOptimize(out.data());
        }
        steps += 3200;
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_ColorDelayLineBlocks)->Name("BM_ColorDelayLine/ring_buffer_blocks");

// Positions along one run with the first version's search, which restarts at the first
// segment for every new sample; the engine's search carries on from the last segment.
void BM_ArcSearchRestarting(benchmark::State& state) {
    std::vector<std::pair<float, float>> run;
    for (int i = 0; i < 10000; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 10000.0;
        run.emplace_back(static_cast<float>(0.9 * std::cos(a)),
                         static_cast<float>(0.9 * std::sin(3.0 * a)));
    }
    int64_t samples = 0;
    for (auto _ : state) {
        const size_t n = run.size();
        std::vector<double> u(n);
        for (size_t k = 1; k < n; ++k) {
            const double dx = static_cast<double>(run[k].first) - run[k - 1].first;
            const double dy = static_cast<double>(run[k].second) - run[k - 1].second;
            u[k] = u[k - 1] + std::sqrt(dx * dx + dy * dy);
        }
        const double length = u[n - 1];
        for (double& v : u)
            v /= length;
        const int64_t m = static_cast<int64_t>(std::ceil(length / 0.01));
        float sum = 0.0f;
        for (int64_t j = 1; j < m; ++j) {
            const double tau = static_cast<double>(j) / static_cast<double>(m);
            size_t k = 0;
            while (k + 2 < n && tau > u[k + 1])
                ++k;
            const double du = u[k + 1] - u[k];
            const float h = static_cast<float>(std::fabs(du) < 0.00001 ? 0.0 : (tau - u[k]) / du);
            sum += run[k].first + h * (run[k + 1].first - run[k].first);
        }
        benchmark::DoNotOptimize(sum);
        samples += m - 1;
    }
    state.SetItemsProcessed(samples);
}
BENCHMARK(BM_ArcSearchRestarting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
