// Points per second through packing, CRC-32 and scrambling of each visualiser sender, without a
// socket; the CRC-32 against its plain bytewise form, its first version and zlib's, on one
// datagram and on 1 MiB; and word-wise scrambling against its plain bytewise form.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/senders_first_version.h"
#include "visualiser/decoder/datagram_decoder.h"
#include "visualiser/senders/crc32.h"
#include "visualiser/senders/datagram_scrambler.h"
#include "visualiser/senders/target_senders.h"

namespace {

// Takes the place of the network: it drops each datagram, and DoNotOptimize keeps the compiler
// from discarding the work that filled it.
class NullSink final : public qv::DatagramSink {
  public:
    void sendTo(std::span<const std::uint8_t> datagram, const std::string&,
                std::uint16_t) override {
        benchmark::DoNotOptimize(datagram.data());
    }
};

// A linear congruential sequence from a fixed start, wrapping modulo 2^32, so every sender and
// every run gets the same points. The first step gives s = 1,015,568,748, hence x = 22,892 and y =
// 15,496.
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
    // The frame is made outside the timed loop. The constant seed and tick count stand in for the
    // random device and the clock, which keeps their cost and their variation out of the figures.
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

// The plain forms the fast ones replace: the CRC-32 is the decoder's bytewise one, written
// apart from the senders'.
std::uint32_t plainCrc32(std::span<const std::uint8_t> bytes) {
    return datagram_decoder::crc32(bytes);
}

// The key's bytes are used lowest first, and the key grows by increment before every fourth byte
// except the first. With key 0x12345678 and increment 0x9E3779B9, bytes 0 to 3 meet 78 56 34 12,
// then the key becomes 0xB06BD031 and byte 4 meets 31.
void plainScramble(std::span<std::uint8_t> bytes, std::uint32_t key, std::uint32_t increment) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            key += increment;
        bytes[i] ^= static_cast<std::uint8_t>(key >> (8 * (i % 4)));
    }
}

// As 131 is odd, the pattern runs through all 256 byte values before it repeats: 7, 138, 13 and so
// on.
std::vector<std::uint8_t> bytes(std::size_t n) {
    std::vector<std::uint8_t> d(n);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return d;
}

// The part of the largest datagram that its CRC-32 covers.
constexpr std::size_t kDatagramBytes = 1454;

// The inner call with Z_NULL returns zlib's starting value. The leading :: picks zlib's function
// over the others named crc32.
std::uint32_t zlibCrc32(std::span<const std::uint8_t> b) {
    return static_cast<std::uint32_t>(
        ::crc32(::crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(b.size())));
}

// Ends the program if the forms disagree, since comparing their speed would then mean nothing. The
// lengths cover empty input, input shorter than an 8-byte step, steps with a tail (63 = 7 * 8 + 7)
// and steps without one (1 MiB).
void checkSameOutput() {
    for (std::size_t n :
         {std::size_t{0}, std::size_t{1}, std::size_t{63}, kDatagramBytes, std::size_t{1} << 20}) {
        const auto d = bytes(n);
        const std::uint32_t expected = plainCrc32(d);
        if (qv::crc32(d) != expected || first_version::crc32(d) != expected ||
            zlibCrc32(d) != expected)
            std::abort();
    }
    // 1454 leaves two bytes after the last full 32-bit word, so the word-wise form's tail is
    // compared too.
    auto a = bytes(kDatagramBytes);
    auto b = a;
    qv::scramble(a, 0x12345678u, 0x9E3779B9u);
    plainScramble(b, 0x12345678u, 0x9E3779B9u);
    if (a != b)
        std::abort();
}

// The values serve as the benchmark's second argument and as indexes into labels in BM_Crc32, so
// both must keep this order.
enum Crc { plain, firstVersion, current, zlib };

// Arguments: the length, then which CRC-32.
void BM_Crc32(benchmark::State& state) {
    const auto d = bytes(static_cast<std::size_t>(state.range(0)));
    const auto which = static_cast<Crc>(state.range(1));
    // Choosing a function pointer once, before the loop, gives every form the same call overhead.
    const auto crc = which == plain          ? plainCrc32
                     : which == firstVersion ? first_version::crc32
                     : which == current      ? qv::crc32
                                             : zlibCrc32;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc(d));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.size()));
    const char* labels[] = {"plain, bytewise", "first version, 8 bytes a step", "current", "zlib"};
    state.SetLabel(labels[which]);
}
BENCHMARK(BM_Crc32)->ArgsProduct({{kDatagramBytes, 1 << 20}, {plain, firstVersion, current, zlib}});

// The buffer is scrambled in place again and again. XOR with the same key stream undoes itself, so
// the contents alternate between two states while the work stays the same.
void BM_Scramble(benchmark::State& state) {
    auto d = bytes(kDatagramBytes);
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
    // Runs before the flags are read, so a mismatch stops the program before anything is timed.
    checkSameOutput();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
