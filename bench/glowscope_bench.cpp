// The visualiser operator's cook at 192 kHz, 3200 samples per cook, four streams, and the
// marker cut that the cook reads from the ring in place against the plain copied tail.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "glowscope.h"
#include "platform/udp_receiver.h"
#include "visualiser/operator/tests/cook_inputs.h"
#include "visualiser/operator/tests/laser_stream.h"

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

std::vector<std::unique_ptr<qv::host::v2020::ChopInput>> fourStreamSlices() {
    std::vector<std::unique_ptr<qv::host::v2020::ChopInput>> slices;
    for (std::size_t c = 0; c < kSlices; ++c) {
        qv::host::ChopChannels chop;
        chop.sampleRate = kRate;
        for (std::size_t s = 0; s < kStreams; ++s) {
            kStream.addTo(chop, kSamplesPerCook * c + 977 * s, kSamplesPerCook,
                          s == 0 ? "" : std::to_string(s));
        }
        slices.push_back(std::make_unique<qv::host::v2020::ChopInput>(std::move(chop)));
    }
    return slices;
}

void runCooks(benchmark::State& state, Glowscope& op) {
    CookInputs inputs(op);
    for (const char* toggle : {"Sendcapture", "Senddepence", "Sendlightconverse", "Sendwysiwyg"}) {
        inputs.parameters.setNumber(toggle, 1);
    }
    auto slices = fourStreamSlices();
    std::size_t next = 0;
    for (auto _ : state) {
        std::swap(inputs.input, slices[next]);
        op.execute(nullptr, &inputs, nullptr);
        std::swap(inputs.input, slices[next]);
        next = (next + 1) % slices.size();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamplesPerCook * kStreams));
    // Seconds of input streamed per second of CPU: above 1 keeps up with the output rate.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(kSamplesPerCook) / kRate,
        benchmark::Counter::kIsRate);
}

// Real sockets: the multicast targets are sent only where lo is the one interface up.
void BM_CookAllTargetsSockets(benchmark::State& state) {
    if (qv::platform::interfacesUp() != std::vector<std::string>{"lo"}) {
        state.SkipWithError("real sockets only inside a private network namespace");
        return;
    }
    Glowscope op(nullptr);
    runCooks(state, op);
}
BENCHMARK(BM_CookAllTargetsSockets)->Unit(benchmark::kMicrosecond);

void BM_CookAllTargetsNoSockets(benchmark::State& state) {
    Glowscope op(nullptr, qv::SenderEnvironment{std::make_shared<DiscardingSink>(), {}, {}});
    runCooks(state, op);
}
BENCHMARK(BM_CookAllTargetsNoSockets)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
