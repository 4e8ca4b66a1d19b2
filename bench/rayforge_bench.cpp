// Cost of one cook of QV.rayforge, loaded as a plug-in by the stand-in host, streaming the
// host's example shapes. "realtime" is seconds of output per second of CPU. The worst-cook
// cases time every cook of 10 s of host frames on one long line, the curve cases a cook with
// a long lookup curve CHOP; with QV_BASELINE_PLUGIN set to another build of the plug-in they
// run for that build too, side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "host/chop_channels.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "host/shapes_sop.h"
#include "platform/library.h"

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
// closed.
qv::host::SopGeometry longLine(bool closed) {
    constexpr int kPoints = 32768;
    qv::host::SopGeometry g;
    std::vector<int32_t> indices;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / kPoints;
        indices.push_back(g.addPoint(static_cast<float>(0.8 * std::cos(a)),
                                     static_cast<float>(0.8 * std::sin(3.0 * a))));
    }
    g.addPolygon(indices, closed);
    return g;
}

// range(0): output rate; range(1): open line or closed curve. After a first cook that sets the
// node up, each iteration cooks 600 host frames at 60 per second and keeps the worst, the 99th
// percentile and the mean.
void worstCook(benchmark::State& state, const qv::host::PluginLibrary* library) {
    const auto rate = static_cast<int>(state.range(0));
    qv::host::Node node("laser", *library);
    node.setMenu("Outputrate", std::to_string(rate));
    node.setSop("Sop", longLine(state.range(1) != 0), "line");
    node.cook(60.0);
    std::vector<double> cooks;
    for (auto _ : state) {
        cooks.clear();
        for (int frame = 0; frame < 600; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            node.cook(60.0);
            const auto stop = std::chrono::steady_clock::now();
            cooks.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
        if (!node.error().empty()) {
            state.SkipWithError(node.error().c_str());
            return;
        }
    }
    std::sort(cooks.begin(), cooks.end());
    state.counters["max_us"] = cooks.back();
    state.counters["p99_us"] = cooks[cooks.size() * 99 / 100];
    state.counters["mean_us"] =
        std::accumulate(cooks.begin(), cooks.end(), 0.0) / static_cast<double>(cooks.size());
}

void registerWorstCook(const char* name, const qv::host::PluginLibrary* library) {
    benchmark::RegisterBenchmark(name, worstCook, library)
        ->ArgNames({"rate", "closed"})
        ->Args({48000, 0})
        ->Args({48000, 1})
        ->Args({192000, 0})
        ->Args({192000, 1})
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
    registerWorstCook("BM_RayforgeWorstCook", &rayforgeLibrary());
    registerCurveChopCook("BM_RayforgeCurveChopCook", &rayforgeLibrary());
    std::unique_ptr<qv::host::PluginLibrary> baseline;
    if (const char* path = std::getenv("QV_BASELINE_PLUGIN")) {
        baseline = std::make_unique<qv::host::PluginLibrary>(qv::host::PluginLibrary::load(path));
        registerWorstCook("BM_RayforgeWorstCookBaseline", baseline.get());
        registerCurveChopCook("BM_RayforgeCurveChopCookBaseline", baseline.get());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
