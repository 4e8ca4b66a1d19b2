// Cost of one cook of QV.rayforge, loaded as a plug-in by the stand-in host, streaming the
// host's example shapes. "realtime" is seconds of output per second of CPU. On one long line in
// each mode, the first-cook cases time the first cook and the first second of cooks of a new
// node in a fresh process (medians over five processes), the worst-cook cases every cook of
// 10 s of host frames, by the thread's CPU time beside wall time, and the changing-SOP cases
// the same with a line that moves at every host frame; the curve cases time a cook with a long
// lookup curve CHOP. With QV_BASELINE_PLUGIN set to another build of the plug-in they run for
// that build too, side by side (the first cooks in turns with this build's, as base_ counters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "host/chop_channels.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "host/shapes_sop.h"
#include "platform/library.h"
#include "platform/thread_cpu_time.h"
#include "testing/platform/fresh_process_figures.h"
#include "testing/platform/fresh_process_turns.h"

namespace {

const qv::host::PluginLibrary& rayforgeLibrary() {
    static const qv::host::PluginLibrary library = qv::host::PluginLibrary::load(
        std::string(QV_BINARY_DIR) + "/plugins/QV.rayforge" + qv::platform::librarySuffix());
    return library;
}

qv::host::SopGeometry exampleShapes() {
    auto shapes = qv::host::makeShapesNode("shapes");
    shapes->cook();
    return shapes->sopOutput();
}

// range(0): output rate; range(1): colour conversion off or on. 60 host frames per second,
// so the slices are 800 samples at 48 kHz and 3200 at 192 kHz.
void BM_RayforgeCook(benchmark::State& state) {
    const auto rate = static_cast<int>(state.range(0));
    qv::host::Node node("laser", rayforgeLibrary());
    node.setMenu("Outputrate", std::to_string(rate));
    node.setPar("Colorconversion", state.range(1) != 0 ? "on" : "off");
    node.setSop("Sop", exampleShapes(), "shapes");
    node.cook(60.0);
    if (!node.error().empty()) {
        state.SkipWithError(node.error().c_str());
        return;
    }
    const int64_t before = node.samplesWritten();
    for (auto _ : state) {
        node.cook(60.0);
        benchmark::DoNotOptimize(node.chopOutput().channels.data());
    }
    const double samples = static_cast<double>(node.samplesWritten() - before);
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
    state.counters["slice"] = static_cast<double>(rate / 60);
}

BENCHMARK(BM_RayforgeCook)
    ->ArgNames({"rate", "colour"})
    ->Args({48000, 0})
    ->Args({48000, 1})
    ->Args({192000, 0})
    ->Args({192000, 1})
    ->Unit(benchmark::kMicrosecond);

// One polyline of 32,768 points (the most an ILDA frame holds) along a smooth curve, open or
// closed, moved right by offset.
qv::host::SopGeometry longLine(bool closed, double offset = 0.0) {
    constexpr int kPoints = 32768;
    qv::host::SopGeometry g;
    std::vector<int32_t> indices;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / kPoints;
        indices.push_back(g.addPoint(static_cast<float>(0.8 * std::cos(a) + offset),
                                     static_cast<float>(0.8 * std::sin(3.0 * a))));
    }
    g.addPolygon(indices, closed);
    return g;
}

// The modes a long line is timed in: plain; padded to 30 frames per second; warped by a grid
// with colour conversion; and all of these with a soft edge.
enum class CookMode { Plain, Padding, WarpColor, All };

// A 4 x 4 warp grid of small offsets, so that every sample moves a little.
qv::host::TopTexture warpGrid() {
    std::vector<float> offsets;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            offsets.push_back(0.01f * static_cast<float>(i - j));
            offsets.push_back(0.005f * static_cast<float>(i + j - 3));
        }
    }
    return qv::host::TopTexture::fromValues(4, 4, qv::host::PixelFormat::RG32Float, offsets);
}

void setUpLongLine(qv::host::Node& node, int64_t rate, int64_t closed, CookMode mode) {
    node.setMenu("Outputrate", std::to_string(rate));
    node.setSop("Sop", longLine(closed != 0), "line");
    if (mode == CookMode::Padding || mode == CookMode::All) {
        node.setPar("Padfps", "30");
        node.setPar("Padphase", "0.25");
    }
    if (mode == CookMode::WarpColor || mode == CookMode::All) {
        node.setPar("Colorconversion", "on");
        node.setPar("Enablegridwarp", "on");
        node.setTop("Gridwarp", warpGrid(), "warp");
    }
    if (mode == CookMode::All) {
        node.setPar("Enablesoftedge", "on");
        node.setParValue("Softedgew", 0.1, 0);
        node.setParValue("Softedgew", 0.1, 1);
        node.setParValue("Softedgeh", 0.1, 0);
        node.setParValue("Softedgeh", 0.1, 1);
    }
}

// range(0): output rate; range(1): open line or closed curve; range(2): the CookMode.
void setUpLongLine(qv::host::Node& node, const benchmark::State& state) {
    setUpLongLine(node, state.range(0), state.range(1), static_cast<CookMode>(state.range(2)));
}

// One cook's thread CPU time and wall time, and of that CPU time the operator's own and the
// host's making its SOP input, in microseconds.
struct CookTime {
    double cpu = 0.0;
    double wall = 0.0;
    double op = 0.0;
    double hostInput = 0.0;
};

CookTime timedCook(qv::host::Node& node) {
    using Microseconds = std::chrono::duration<double, std::micro>;
    const auto cpu = qv::platform::threadCpuTime();
    const auto start = std::chrono::steady_clock::now();
    node.cook(60.0);
    const auto stop = std::chrono::steady_clock::now();
    return {Microseconds(qv::platform::threadCpuTime() - cpu).count(),
            Microseconds(stop - start).count(), Microseconds(node.operatorTime()).count(),
            Microseconds(node.hostInputTime()).count()};
}

// Worst, 99th percentile and mean of the times, as counters named prefix_max_us and so on.
void reportSpread(benchmark::State& state, const std::string& prefix, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    state.counters[prefix + "_max_us"] = times.back();
    state.counters[prefix + "_p99_us"] = times[times.size() * 99 / 100];
    state.counters[prefix + "_mean_us"] =
        std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
}

// The first cooks of a new node in a fresh process, as a user meets them after the host
// starts: the first cook makes the first frame and allocates what the node keeps, on a heap and
// code nobody touched before. A child process of this program makes the node and prints the
// first cook's thread CPU time (and the operator's own part), wall time and page faults, then
// the CPU time, worst cook and page faults of the first second of host frames (60 cooks, the
// first included).
constexpr const char* kFreshChildFlag = "--fresh-first-cooks";
// The figures a child prints, in this order.
const std::vector<std::string> kFreshFigures = {
    "first_cpu_us",  "first_op_cpu_us",   "first_wall_us", "first_faults",
    "second_cpu_us", "second_max_cpu_us", "second_faults"};

// The child's side: argv holds the plug-in's path, rate, closed and mode after the flag.
int printFreshCooks(char** argv) {
    const qv::host::PluginLibrary library = qv::host::PluginLibrary::load(argv[0]);
    qv::host::Node node("laser", library);
    setUpLongLine(node, std::stoll(argv[1]), std::stoll(argv[2]),
                  static_cast<CookMode>(std::stoll(argv[3])));
    std::vector<double> figures(kFreshFigures.size(), 0.0);
    for (int frame = 0; frame < 60; ++frame) {
        const int64_t faultsBefore = qv::platform::pageFaults();
        const CookTime t = timedCook(node);
        const auto faults = static_cast<double>(qv::platform::pageFaults() - faultsBefore);
        if (frame == 0)
            figures = {t.cpu, t.op, t.wall, faults, 0.0, 0.0, 0.0};
        figures[4] += t.cpu;
        figures[5] = std::max(figures[5], t.cpu);
        figures[6] += faults;
    }
    if (!node.error().empty()) {
        std::fprintf(stderr, "%s\n", node.error().c_str());
        return 1;
    }
    qv::testing::printFigures(figures);
    return 0;
}

// The parent's side: a child for the plug-in at path on the case of state.
qv::Result<std::vector<double>> freshCooks(const std::string& path, const benchmark::State& state) {
    return qv::testing::freshProcessFigures(
        {kFreshChildFlag, path, std::to_string(state.range(0)), std::to_string(state.range(1)),
         std::to_string(state.range(2))},
        kFreshFigures.size());
}

// Each iteration is one fresh process of the plug-in and, with a baseline, one of the baseline,
// in turns so that both meet the same load on the machine.
void firstCook(benchmark::State& state, const std::string* baselinePath) {
    qv::testing::freshProcessesInTurns(
        state, rayforgeLibrary().path(), baselinePath, kFreshFigures, 2,
        [&](const std::string& path) { return freshCooks(path, state); });
}

// Each iteration cooks 600 host frames at 60 per second, running beforeFrame (when given)
// untimed before each, and reports the worst, the 99th percentile and the mean of their thread
// CPU times and of their wall times. False when the node failed.
bool timeCooks(benchmark::State& state, qv::host::Node& node,
               const std::function<void(int)>& beforeFrame = {}) {
    std::vector<double> cpu;
    std::vector<double> wall;
    std::vector<double> op;
    std::vector<double> hostInput;
    for (auto _ : state) {
        cpu.clear();
        wall.clear();
        op.clear();
        hostInput.clear();
        for (int frame = 0; frame < 600; ++frame) {
            if (beforeFrame) {
                state.PauseTiming();
                beforeFrame(frame);
                state.ResumeTiming();
            }
            const CookTime t = timedCook(node);
            cpu.push_back(t.cpu);
            wall.push_back(t.wall);
            op.push_back(t.op);
            hostInput.push_back(t.hostInput);
        }
        if (!node.error().empty()) {
            state.SkipWithError(node.error().c_str());
            return false;
        }
    }
    reportSpread(state, "cpu", cpu);
    reportSpread(state, "wall", wall);
    reportSpread(state, "op_cpu", op);
    if (*std::max_element(hostInput.begin(), hostInput.end()) > 0.0)
        reportSpread(state, "host_sop", hostInput);
    return true;
}

// The cooks after a first one that sets the node up.
void worstCook(benchmark::State& state, const qv::host::PluginLibrary* library) {
    qv::host::Node node("laser", *library);
    setUpLongLine(node, state);
    node.cook(60.0);
    timeCooks(state, node);
}

// As worstCook, with a SOP whose line moves a little at every host frame, so that every frame
// starts on new geometry; the SOP is set between the timed cooks, as the host would cook it.
// The stand-in host makes its SOP input afresh in the first cook after the SOP is set, inside
// the operator's call for it: the cpu figures hold that host work, the op_cpu figures leave it
// out, and the host_sop figures tell it.
void changingSopCook(benchmark::State& state, const qv::host::PluginLibrary* library) {
    const bool closed = state.range(1) != 0;
    // A few positions, made once: making them is not the cook's work.
    std::vector<qv::host::SopGeometry> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back(longLine(closed, 0.01 * i));
    qv::host::Node node("laser", *library);
    setUpLongLine(node, state);
    node.cook(60.0);
    timeCooks(state, node, [&](int frame) {
        node.setSop("Sop", lines[static_cast<std::size_t>(frame) % lines.size()], "line");
    });
}

void longLineCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rate", "closed", "mode"});
    for (const int64_t mode : {0, 1, 2, 3}) {
        for (const int64_t rate : {48000, 192000}) {
            for (const int64_t closed : {0, 1})
                b->Args({rate, closed, mode});
        }
    }
}

void registerFirstCook(const char* name, const std::string* baselinePath) {
    benchmark::RegisterBenchmark(name, firstCook, baselinePath)
        ->Apply(longLineCases)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void registerWorstCook(const char* name, const qv::host::PluginLibrary* library) {
    benchmark::RegisterBenchmark(name, worstCook, library)
        ->Apply(longLineCases)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

void registerChangingSopCook(const char* name, const qv::host::PluginLibrary* library) {
    benchmark::RegisterBenchmark(name, changingSopCook, library)
        ->Apply(longLineCases)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

// range(0): samples of a brightness curve CHOP, 0 for none. The example shapes at 48 kHz; each
// cook reads the curve, so its length shows in every cook.
void curveChopCook(benchmark::State& state, const qv::host::PluginLibrary* library) {
    const auto samples = static_cast<size_t>(state.range(0));
    qv::host::Node node("laser", *library);
    node.setSop("Sop", exampleShapes(), "shapes");
    if (samples > 0) {
        std::vector<float> ramp(samples);
        for (size_t i = 0; i < samples; ++i)
            ramp[i] = static_cast<float>(i) / static_cast<float>(samples);
        qv::host::ChopChannels curve;
        curve.add("chan1", std::move(ramp));
        node.setChop("Brightnesscurvechop", std::move(curve), "curve");
    }
    node.cook(60.0);
    for (auto _ : state) {
        node.cook(60.0);
        benchmark::DoNotOptimize(node.chopOutput().channels.data());
    }
    if (!node.error().empty())
        state.SkipWithError(node.error().c_str());
}

void registerCurveChopCook(const char* name, const qv::host::PluginLibrary* library) {
    benchmark::RegisterBenchmark(name, curveChopCook, library)
        ->ArgNames({"samples"})
        ->Arg(0)
        ->Arg(20000000)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == kFreshChildFlag)
        return printFreshCooks(argv + 2);
    std::unique_ptr<std::string> baselinePath;
    if (const char* path = std::getenv("QV_BASELINE_PLUGIN"))
        baselinePath = std::make_unique<std::string>(path);
    registerFirstCook("BM_RayforgeFirstCook", baselinePath.get());
    registerWorstCook("BM_RayforgeWorstCook", &rayforgeLibrary());
    registerChangingSopCook("BM_RayforgeChangingSopCook", &rayforgeLibrary());
    registerCurveChopCook("BM_RayforgeCurveChopCook", &rayforgeLibrary());
    std::unique_ptr<qv::host::PluginLibrary> baseline;
    if (const char* path = std::getenv("QV_BASELINE_PLUGIN")) {
        baseline = std::make_unique<qv::host::PluginLibrary>(qv::host::PluginLibrary::load(path));
        registerWorstCook("BM_RayforgeWorstCookBaseline", baseline.get());
        registerChangingSopCook("BM_RayforgeChangingSopCookBaseline", baseline.get());
        registerCurveChopCook("BM_RayforgeCurveChopCookBaseline", baseline.get());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
