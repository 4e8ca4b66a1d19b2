// Points per second through packing, CRC-32 and scrambling of each visualiser sender, without a
// socket; and the table-driven CRC and word-wise scrambling against their plain bytewise forms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "visualiser/senders/crc32.h"
#include "visualiser/senders/datagram_scrambler.h"
#include "visualiser/senders/target_senders.h"

namespace {

class NullSink final : public qv::DatagramSink {
  public:
    void sendTo(std::span<const std::uint8_t> datagram, const std::string&,
                std::uint16_t) override {
        benchmark::DoNotOptimize(datagram.data());
    }
};

std::vector<qv::PackedPoint> points(std::size_t n) {
    std::vector<qv::PackedPoint> out;
    std::uint32_t s = 1;
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        out.emplace_back(static_cast<std::int16_t>(s), static_cast<std::int16_t>(s >> 16),
                         static_cast<std::uint8_t>(s >> 3), static_cast<std::uint8_t>(s >> 11),
                         static_cast<std::uint8_t>(s >> 19));
    }
    return out;
}

template <class Sender>
void BM_Send(benchmark::State& state) {
    const auto frame = points(static_cast<std::size_t>(state.range(0)));
    Sender sender("TouchDesigner",
                  {std::make_shared<NullSink>(), [] { return 42u; }, [] { return 0u; }});
    for (auto _ : state)
        sender.send(frame, 48, 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Send<qv::QVGlimpseSender>)->Arg(1600)->Arg(20000);
BENCHMARK(BM_Send<qv::LightConverseSender>)->Arg(1600)->Arg(20000);
BENCHMARK(BM_Send<qv::DepenceSender>)->Arg(1600)->Arg(20000);
BENCHMARK(BM_Send<qv::CaptureSender>)->Arg(1600)->Arg(20000);
BENCHMARK(BM_Send<qv::WYSIWYGSender>)->Arg(1600)->Arg(20000);

// The plain forms the fast ones replace.
std::uint32_t plainCrc32(std::span<const std::uint8_t> bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

void plainScramble(std::span<std::uint8_t> bytes, std::uint32_t key, std::uint32_t increment) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            key += increment;
        bytes[i] ^= static_cast<std::uint8_t>(key >> (8 * (i % 4)));
    }
}

std::vector<std::uint8_t> datagram() {
    std::vector<std::uint8_t> d(1454);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return d;
}

void checkSameOutput() {
    auto a = datagram();
    auto b = a;
    if (qv::crc32(a) != plainCrc32(a))
        std::abort();
    qv::scramble(a, 0x12345678u, 0x9E3779B9u);
    plainScramble(b, 0x12345678u, 0x9E3779B9u);
    if (a != b)
        std::abort();
}

void BM_Crc32(benchmark::State& state) {
    const auto d = datagram();
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) ? qv::crc32(d) : plainCrc32(d));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.size()));
    state.SetLabel(state.range(0) ? "table, 8 bytes a step" : "plain, bytewise");
}
BENCHMARK(BM_Crc32)->Arg(0)->Arg(1);

void BM_Scramble(benchmark::State& state) {
    auto d = datagram();
    for (auto _ : state) {
        if (state.range(0)) {
            qv::scramble(d, 0x12345678u, 0x9E3779B9u);
        } else {
            plainScramble(d, 0x12345678u, 0x9E3779B9u);
        }
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.size()));
    state.SetLabel(state.range(0) ? "32-bit words" : "plain, bytewise");
}
BENCHMARK(BM_Scramble)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    checkSameOutput();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
