// The visualiser operator's cook at 192 kHz, 3200 samples per cook, four streams, all five
// targets, against its first version; the cook and the first cook of a new node with real
// sockets at 4, 64 and 256 streams; and the marker cut that the cook reads from the ring in
// place against the plain copied tail. Time is wall time, CPU the cooking thread's own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/glowscope_first_version.h"
#include "testing/platform/require_only_loopback.h"
#include "testing/visualiser/cook_inputs.h"
#include "testing/visualiser/laser_stream.h"
#include "visualiser/operator/glowscope.h"

namespace {

using qv::glowscope::Glowscope;
using qv::glowscope::StreamHistory;
using qv::glowscope::test::CookInputs;
using qv::glowscope::test::LaserStream;

constexpr double kRate = 192000.0;
constexpr uint64_t kSamplesPerCook = 3200;
constexpr std::size_t kStreams = 4;
constexpr std::size_t kSlices = 60;  // one second of cooks, replayed
const LaserStream kStream{6400, 100};

class DiscardingSink final : public qv::DatagramSink {
  public:
    void sendTo(std::span<const uint8_t> datagram, const std::string&, uint16_t) override {
        benchmark::DoNotOptimize(datagram.data());
    }
};

// Slices of count streams replayed in turn. Four slices span the streams' pattern (two frames
// of 6400 samples, told apart by y), so any multiple of four replays without a seam.
std::vector<std::unique_ptr<qv::host::v2020::ChopInput>> streamSlices(std::size_t count,
                                                                      std::size_t slices) {
    std::vector<std::unique_ptr<qv::host::v2020::ChopInput>> out;
    for (std::size_t c = 0; c < slices; ++c) {
        qv::host::ChopChannels chop;
        chop.sampleRate = kRate;
        for (std::size_t s = 0; s < count; ++s) {
            kStream.addTo(chop, kSamplesPerCook * c + 977 * s, kSamplesPerCook,
                          s == 0 ? "" : std::to_string(s));
        }
        out.push_back(std::make_unique<qv::host::v2020::ChopInput>(std::move(chop)));
    }
    return out;
}

// The parameters of a node with all five targets on, declared by a Glowscope.
struct AllTargetInputs {
    explicit AllTargetInputs(Glowscope& op) : inputs(op) {
        for (const char* toggle :
             {"Sendcapture", "Senddepence", "Sendlightconverse", "Sendwysiwyg"}) {
            inputs.parameters.setNumber(toggle, 1);
        }
    }
    CookInputs inputs;
};

// Cooks the slices in turn, one a call of cook.
template <class Cook>
void cookSlices(CookInputs& inputs,
                std::vector<std::unique_ptr<qv::host::v2020::ChopInput>>& slices, std::size_t& next,
                Cook&& cook) {
    std::swap(inputs.input, slices[next]);
    cook(static_cast<const OP_Inputs&>(inputs));
    std::swap(inputs.input, slices[next]);
    next = (next + 1) % slices.size();
}

void runCooks(benchmark::State& state, Glowscope& op) {
    AllTargetInputs all(op);
    auto slices = streamSlices(kStreams, kSlices);
    std::size_t next = 0;
    for (auto _ : state) {
        cookSlices(all.inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op.execute(nullptr, &inputs, nullptr); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamplesPerCook * kStreams));
    // Seconds of input streamed per second of CPU: above 1 keeps up with the output rate.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(kSamplesPerCook) / kRate,
        benchmark::Counter::kIsRate);
}

bool onlyLoopbackUp(benchmark::State& state) {
    if (const qv::Result<void> isolated = qv::testing::requireOnlyLoopback(); !isolated) {
        state.SkipWithError(isolated.error().text.c_str());
        return false;
    }
    return true;
}

// Real sockets: the multicast targets are sent only where lo is the one interface up.
void BM_CookAllTargetsSockets(benchmark::State& state) {
    if (!onlyLoopbackUp(state)) {
        return;
    }
    Glowscope op(nullptr);
    runCooks(state, op);
}
BENCHMARK(BM_CookAllTargetsSockets)->Unit(benchmark::kMicrosecond);

// Argument: the number of streams, all of them sent to all five targets.
void BM_CookStreamsSockets(benchmark::State& state) {
    if (!onlyLoopbackUp(state)) {
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    Glowscope op(nullptr);
    AllTargetInputs all(op);
    auto slices = streamSlices(count, 4);
    std::size_t next = 0;
    // The first cook sizes every history, and is measured on its own below; the cooks of the
    // first second write every page of the histories for the first time.
    for (std::size_t c = 0; c < kSlices; ++c) {
        cookSlices(all.inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op.execute(nullptr, &inputs, nullptr); });
    }
    for (auto _ : state) {
        cookSlices(all.inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op.execute(nullptr, &inputs, nullptr); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamplesPerCook * count));
}
BENCHMARK(BM_CookStreamsSockets)->Arg(4)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The first cook of a new node, which creates and sizes every stream's history.
void BM_FirstCookStreamsSockets(benchmark::State& state) {
    if (!onlyLoopbackUp(state)) {
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    auto slices = streamSlices(count, 4);
    for (auto _ : state) {
        state.PauseTiming();
        auto op = std::make_unique<Glowscope>(nullptr);
        auto all = std::make_unique<AllTargetInputs>(*op);
        std::size_t next = 0;
        state.ResumeTiming();
        cookSlices(all->inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op->execute(nullptr, &inputs, nullptr); });
        state.PauseTiming();
        all.reset();
        op.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstCookStreamsSockets)
    ->Arg(4)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A discarding sink, and the platform's random source or a fixed seed.
qv::SenderEnvironment discarding(bool realRandom) {
    qv::SenderEnvironment environment{std::make_shared<DiscardingSink>(), {}, {}};
    if (!realRandom) {
        environment.randomSeed = [] { return 42u; };
    }
    return environment;
}

const char* randomLabel(bool realRandom) {
    return realRandom ? "platform random source" : "fixed seed";
}

void BM_CookAllTargetsNoSockets(benchmark::State& state) {
    const bool realRandom = state.range(0) != 0;
    Glowscope op(nullptr, discarding(realRandom));
    runCooks(state, op);
    state.SetLabel(randomLabel(realRandom));
}
BENCHMARK(BM_CookAllTargetsNoSockets)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_CookAllTargetsNoSocketsFirstVersion(benchmark::State& state) {
    const bool realRandom = state.range(0) != 0;
    first_version::GlowscopeCook cook(discarding(realRandom));
    Glowscope declaring(nullptr, discarding(false));
    AllTargetInputs all(declaring);
    auto slices = streamSlices(kStreams, kSlices);
    std::size_t next = 0;
    for (auto _ : state) {
        cookSlices(all.inputs, slices, next, [&](const OP_Inputs& inputs) { cook.cook(inputs); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamplesPerCook * kStreams));
    state.SetLabel(randomLabel(realRandom));
}
BENCHMARK(BM_CookAllTargetsNoSocketsFirstVersion)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

class KeepingSink final : public qv::DatagramSink {
  public:
    void sendTo(std::span<const uint8_t> datagram, const std::string& address,
                uint16_t port) override {
        sent.emplace_back(datagram.begin(), datagram.end());
        sent.back().insert(sent.back().end(), address.begin(), address.end());
        sent.back().push_back(static_cast<uint8_t>(port));
    }
    std::vector<std::vector<uint8_t>> sent;
};

// Both versions send the same datagrams over a second of cooks for the same seeds and clock.
void checkSameOutput() {
    const auto environment = [](const std::shared_ptr<KeepingSink>& sink) {
        return qv::SenderEnvironment{sink, [n = std::make_shared<uint32_t>(0)] { return ++*n; },
                                     [n = std::make_shared<uint32_t>(0)] { return *n += 7; }};
    };
    auto current = std::make_shared<KeepingSink>();
    auto first = std::make_shared<KeepingSink>();
    Glowscope op(nullptr, environment(current));
    first_version::GlowscopeCook cook(environment(first));
    AllTargetInputs all(op);
    auto slices = streamSlices(kStreams, kSlices);
    std::size_t next = 0;
    std::size_t nextFirst = 0;
    for (std::size_t c = 0; c < kSlices; ++c) {
        cookSlices(all.inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op.execute(nullptr, &inputs, nullptr); });
        cookSlices(all.inputs, slices, nextFirst,
                   [&](const OP_Inputs& inputs) { cook.cook(inputs); });
    }
    if (current->sent.empty() || current->sent != first->sent) {
        std::abort();
    }
}

// A history one second long at 192 kHz, holding the last counted marker and a threshold of
// samples before it, as the cook finds it between markers.
StreamHistory filledHistory() {
    StreamHistory history;
    history.setCapacity(static_cast<uint64_t>(kRate), qv::xyRgbFormat());
    for (std::size_t c = 0; c < kSlices + 3; ++c) {
        qv::host::ChopChannels chop;
        kStream.addTo(chop, kSamplesPerCook * c, kSamplesPerCook);
        qv::SampleFrame frame(qv::xyRgbFormat(), static_cast<uint64_t>(kRate));
        frame.resize(kSamplesPerCook);
        for (std::size_t ch = 0; ch < 5; ++ch) {
            frame.channels()[ch] = chop.channels[ch].samples;
        }
        history.append(frame);
    }
    return history;
}

uint64_t spanLength(const StreamHistory& history) {
    return history.samplesSinceMarker() + static_cast<uint64_t>(kRate / 10.0);
}

void BM_MarkerCutCopiedTail(benchmark::State& state) {
    const StreamHistory history = filledHistory();
    for (auto _ : state) {
        const qv::SampleFrame span = history.tail(spanLength(history));
        int32_t first = -1;
        int32_t last = -1;
        qv::SampleFrame out(qv::xyRgbFormat(), 0);
        if (qv::glowscope::findFrameMarkers(span, first, last)) {
            span.slice(static_cast<uint64_t>(first), static_cast<uint64_t>(last), out);
        }
        benchmark::DoNotOptimize(out.channels().data());
    }
}
BENCHMARK(BM_MarkerCutCopiedTail)->Unit(benchmark::kMicrosecond);

void BM_MarkerCutRingInPlace(benchmark::State& state) {
    const StreamHistory history = filledHistory();
    for (auto _ : state) {
        qv::SampleFrame out(qv::xyRgbFormat(), 0);
        benchmark::DoNotOptimize(history.latestMarkerFrame(spanLength(history), out));
        benchmark::DoNotOptimize(out.channels().data());
    }
}
BENCHMARK(BM_MarkerCutRingInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    checkSameOutput();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
