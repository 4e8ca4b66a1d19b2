// Cost of one cook of QV.rayforge, loaded as a plug-in by the stand-in host, streaming the
// host's example shapes. "realtime" is seconds of output per second of CPU.
#include <benchmark/benchmark.h>

#include <string>

#include "host/node.h"
#include "host/plugin_library.h"
#include "platform/library.h"
#include "shapes_sop.h"

namespace {

const qv::host::PluginLibrary& rayforgeLibrary() {
    static const qv::host::PluginLibrary library = qv::host::PluginLibrary::load(
        std::string(QV_BINARY_DIR) + "/plugins/QV.rayforge" + qv::platform::librarySuffix());
    return library;
}

qv::host::SopGeometry exampleShapes() {
    auto shapes = qv::qvhost::makeShapesNode("shapes");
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

}  // namespace

BENCHMARK_MAIN();
