// The visualiser operator's cook at 192 kHz, 3200 samples per cook, four streams, all five
// targets, against its first version; the cook with real sockets at 4, 64 and 256 streams, and
// the first cooks of a new node in a fresh process (the first, and cooks 2 to 61, while the
// histories are first written), sending to receivers that listen on every address and group
// the streams use; and the marker cut that the cook reads from the ring in place against the
// plain copied tail. Time is wall time, CPU the cooking thread's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/glowscope_first_version.h"
#include "host/node.h"
#include "host/plugin_library.h"
#include "platform/library.h"
#include "platform/thread_cpu_time.h"
#include "testing/platform/fresh_process_figures.h"
#include "testing/platform/fresh_process_turns.h"
#include "testing/platform/require_only_loopback.h"
#include "testing/visualiser/cook_inputs.h"
#include "testing/visualiser/datagram_drain.h"
#include "testing/visualiser/laser_stream.h"
#include "visualiser/operator/glowscope.h"

namespace {

using qv::glowscope::Glowscope;
using qv::glowscope::StreamHistory;
using qv::glowscope::test::CookInputs;
using qv::glowscope::test::DatagramDrain;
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

// Receivers on the previewer's port and on every multicast group that count streams send to
// (a frame of kStream goes in at most kPacketsPerFrame datagrams), each drained by a thread.
// A system lets one socket join only so many groups (20 on Linux), so the groups are spread
// over as many sockets as they need.
class Listeners {
  public:
    static constexpr int kPacketsPerFrame = 34;
    static constexpr std::size_t kGroupsPerSocket = 20;

    explicit Listeners(std::size_t count) {
        auto previewer = qv::platform::UdpReceiver::bindLoopback(8300);
        if (!previewer) {
            failure_ = "listen on 127.0.0.1:8300: " + previewer.error().text;
            return;
        }
        drains_.push_back(std::make_unique<DatagramDrain>(std::move(*previewer)));
        std::set<std::string> unique = {"239.255.0.1", "239.255.1.1"};
        for (std::size_t s = 0; s < count; ++s) {
            for (int p = 1; p <= kPacketsPerFrame; ++p)
                unique.insert("239.255." + std::to_string(s) + "." + std::to_string(p));
        }
        const std::vector<std::string> groups(unique.begin(), unique.end());
        for (std::size_t first = 0; first < groups.size(); first += kGroupsPerSocket) {
            const std::size_t last = std::min(groups.size(), first + kGroupsPerSocket);
            const std::vector<std::string> some(groups.begin() + static_cast<long>(first),
                                                groups.begin() + static_cast<long>(last));
            auto receiver = qv::platform::UdpReceiver::joinGroups(5568, some);
            if (!receiver) {
                failure_ = "join " + some.front() + "...: " + receiver.error().text;
                return;
            }
            drains_.push_back(std::make_unique<DatagramDrain>(std::move(*receiver)));
        }
    }

    // Empty when every receiver listens.
    const std::string& failure() const { return failure_; }

    std::size_t received() const {
        std::size_t n = 0;
        for (const auto& drain : drains_)
            n += drain->count();
        return n;
    }

  private:
    std::vector<std::unique_ptr<DatagramDrain>> drains_;
    std::string failure_;
};

// Only inside the namespace, and with every receiver listening.
bool listening(benchmark::State& state, const Listeners& listeners) {
    if (!listeners.failure().empty()) {
        state.SkipWithError(listeners.failure().c_str());
        return false;
    }
    return true;
}

// Real sockets: the multicast targets are sent only where lo is the one interface up.
void BM_CookAllTargetsSockets(benchmark::State& state) {
    if (!onlyLoopbackUp(state)) {
        return;
    }
    const Listeners listeners(kStreams);
    if (!listening(state, listeners)) {
        return;
    }
    Glowscope op(nullptr);
    runCooks(state, op);
    state.counters["received"] = static_cast<double>(listeners.received());
}
BENCHMARK(BM_CookAllTargetsSockets)->Unit(benchmark::kMicrosecond);

// Argument: the number of streams, all of them sent to all five targets. The steady cook,
// after a second of cooks that wrote every page of the histories (the fresh-process case below
// times those).
void BM_CookStreamsSockets(benchmark::State& state) {
    if (!onlyLoopbackUp(state)) {
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    const Listeners listeners(count);
    if (!listening(state, listeners)) {
        return;
    }
    Glowscope op(nullptr);
    AllTargetInputs all(op);
    auto slices = streamSlices(count, 4);
    std::size_t next = 0;
    for (std::size_t c = 0; c < kSlices; ++c) {
        cookSlices(all.inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op.execute(nullptr, &inputs, nullptr); });
    }
    for (auto _ : state) {
        cookSlices(all.inputs, slices, next,
                   [&](const OP_Inputs& inputs) { op.execute(nullptr, &inputs, nullptr); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamplesPerCook * count));
    state.counters["received"] = static_cast<double>(listeners.received());
}
BENCHMARK(BM_CookStreamsSockets)->Arg(4)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The first cooks of a new node in a fresh process, as a user meets them: a child process of
// this program listens, loads the plug-in through the stand-in host, makes the node and prints
// the first cook's thread CPU time, wall time and page faults, then the mean CPU time, the
// worst CPU time and the page faults of cooks 2 to 61, which write the histories' pages for the
// first time. With QV_BASELINE_PLUGIN set to another build of the plug-in, a process of that
// build runs after each of this one, so that both meet the same load (as base_ counters).
constexpr const char* kFreshChildFlag = "--fresh-first-cooks";
// The figures a child prints, in this order.
const std::vector<std::string> kFreshFigures = {"first_cpu_us",          "first_wall_us",
                                                "first_faults",          "cooks2to61_mean_cpu_us",
                                                "cooks2to61_max_cpu_us", "cooks2to61_faults"};

double microseconds(std::chrono::nanoseconds t) {
    return std::chrono::duration<double, std::micro>(t).count();
}

// The child's side: argv[0] is the plug-in's path, argv[1] the number of streams.
int printFreshCooks(char** argv) {
    if (const qv::Result<void> isolated = qv::testing::requireOnlyLoopback(); !isolated) {
        std::fprintf(stderr, "%s\n", isolated.error().text.c_str());
        return 1;
    }
    const auto count = static_cast<std::size_t>(std::stoul(argv[1]));
    const Listeners listeners(count);
    if (!listeners.failure().empty()) {
        std::fprintf(stderr, "%s\n", listeners.failure().c_str());
        return 1;
    }
    std::vector<qv::host::ChopChannels> slices;
    for (const auto& slice : streamSlices(count, 4))
        slices.push_back(slice->channels());
    const qv::host::PluginLibrary library = qv::host::PluginLibrary::load(argv[0]);
    qv::host::Node node("glowscope", library);
    for (const char* toggle : {"Sendcapture", "Senddepence", "Sendlightconverse", "Sendwysiwyg"})
        node.setParValue(toggle, 1);
    std::vector<double> figures(kFreshFigures.size(), 0.0);
    constexpr int kLaterCooks = 60;
    for (int c = 0; c <= kLaterCooks; ++c) {
        // Wiring the input is the host's work before the cook, not the cook's.
        node.setInput(0, slices[static_cast<std::size_t>(c) % slices.size()]);
        const int64_t faults = qv::platform::pageFaults();
        const auto cpu = qv::platform::threadCpuTime();
        const auto start = std::chrono::steady_clock::now();
        node.cook(60.0);
        const double wall = microseconds(std::chrono::steady_clock::now() - start);
        const double used = microseconds(qv::platform::threadCpuTime() - cpu);
        const auto faulted = static_cast<double>(qv::platform::pageFaults() - faults);
        if (c == 0) {
            figures = {used, wall, faulted, 0.0, 0.0, 0.0};
            continue;
        }
        figures[3] += used / kLaterCooks;
        figures[4] = std::max(figures[4], used);
        figures[5] += faulted;
    }
    if (!node.error().empty()) {
        std::fprintf(stderr, "%s\n", node.error().c_str());
        return 1;
    }
    qv::testing::printFigures(figures);
    return 0;
}

const qv::host::PluginLibrary& glowscopeLibrary() {
    static const qv::host::PluginLibrary library = qv::host::PluginLibrary::load(
        std::string(QV_BINARY_DIR) + "/plugins/Glowscope" + qv::platform::librarySuffix());
    return library;
}

// Argument: the number of streams. Each iteration is one fresh process of the plug-in and, with
// a baseline, one of the baseline.
void firstCooksStreamsSockets(benchmark::State& state, const std::string* baselinePath) {
    if (!onlyLoopbackUp(state)) {
        return;
    }
    const std::string streams = std::to_string(state.range(0));
    qv::testing::freshProcessesInTurns(state, glowscopeLibrary().path(), baselinePath,
                                       kFreshFigures, 1, [&](const std::string& path) {
                                           return qv::testing::freshProcessFigures(
                                               {kFreshChildFlag, path, streams},
                                               kFreshFigures.size());
                                       });
}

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
    if (argc == 4 && std::string(argv[1]) == kFreshChildFlag) {
        return printFreshCooks(argv + 2);
    }
    checkSameOutput();
    std::unique_ptr<std::string> baselinePath;
    if (const char* path = std::getenv("QV_BASELINE_PLUGIN"))
        baselinePath = std::make_unique<std::string>(path);
    // Not at 256 streams: a second of those cooks takes over a minute a process.
    benchmark::RegisterBenchmark("BM_FirstCooksStreamsSockets", firstCooksStreamsSockets,
                                 baselinePath.get())
        ->Arg(4)
        ->Arg(64)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
