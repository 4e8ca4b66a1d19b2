// The controller client against the fake controller on loopback: the round trip of a command
// line (median and 99th percentile; 10 or 40 ms would mean a request waits for the socket
// module's timer or for Nagle), a million global values set and read back, and the upload of a
// picture of 30,000 points. Run it inside scripts/isolated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controller/client/dsp_float.h"
#include "controller/client/l_dsp_dll_client.h"
#include "controller/client/pic.h"
#include "tools/fake_controller/fake_controller.h"

namespace {

namespace fc = qv::fake_controller;
using hsdsp::AMem;
using hsdsp::CError;
using hsdsp::DspFloat;
using hsdsp::DspPoint;
using hsdsp::LDspDllClient;
using hsdsp::Pic;

constexpr std::uint32_t kAddress = 0x7F001001;  // 127.0.16.1
constexpr std::int32_t kMillion = 1000000;

// One fake controller and a client connected to it for the whole run.
struct Setup {
    std::unique_ptr<fc::FakeController> fake;
    LDspDllClient client;

    Setup() {
        fc::FakeController::Config config;
        config.name = "Bench";
        config.address = kAddress;
        config.discovery = false;
        fake = std::make_unique<fc::FakeController>(config);
        if (const qv::Result<void> started = fake->start(); !started) {
            std::fprintf(stderr, "fake controller: %s\n", started.error().text.c_str());
            std::exit(1);
        }
        const CError connected = client.Connect(kAddress, 100);
        if (connected.IsError()) {
            std::fprintf(stderr, "connect: %s\n", connected.GetText().GetText());
            std::exit(1);
        }
    }
    ~Setup() { client.Disconnect(); }
    // The fake keeps every request; a long run would otherwise grow it without end.
    void Forget() {
        fake->takeRecords();
        fake->withState([](fc::ControllerState& s) { s.commandLines.clear(); });
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void Fail(benchmark::State& state, const CError& error) {
    state.SkipWithError(error.GetText().GetText());
}

void BM_ExeCmdRoundTrip(benchmark::State& state) {
    Setup& s = Shared();
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const CError error = s.client.ExeCmd("PING");
        const auto end = std::chrono::steady_clock::now();
        if (error.IsError()) {
            Fail(state, error);
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (micros.size() % 4096 == 0) {
            state.PauseTiming();
            s.Forget();
            state.ResumeTiming();
        }
    }
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExeCmdRoundTrip)->MinTime(2.0)->UseRealTime();

void BM_SetGlobalValuesMillion(benchmark::State& state) {
    Setup& s = Shared();
    std::vector<DspFloat> values(kMillion);
    for (std::int32_t i = 0; i < kMillion; ++i) {
        values[static_cast<std::size_t>(i)] = DspFloat::FromDouble(i * 0.5);
    }
    for (auto _ : state) {
        const CError error = s.client.SetGlobalValues(0, kMillion, values.data());
        if (error.IsError()) {
            Fail(state, error);
            break;
        }
        state.PauseTiming();
        s.Forget();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}
BENCHMARK(BM_SetGlobalValuesMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetGlobalValuesMillion(benchmark::State& state) {
    Setup& s = Shared();
    s.fake->withState([](fc::ControllerState& st) { st.globalValues.assign(kMillion, 0.25); });
    std::vector<double> values(kMillion);
    for (auto _ : state) {
        const CError error = s.client.GetGlobalValues(0, kMillion, values.data());
        if (error.IsError()) {
            Fail(state, error);
            break;
        }
        benchmark::DoNotOptimize(values.data());
        state.PauseTiming();
        s.Forget();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}
BENCHMARK(BM_GetGlobalValuesMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureUpload30000(benchmark::State& state) {
    Setup& s = Shared();
    std::vector<DspPoint> points(Pic::kMaxPoints);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = {static_cast<std::uint16_t>(i % 64), static_cast<std::int16_t>(i),
                     static_cast<std::int16_t>(-static_cast<std::int32_t>(i)), 0};
    }
    for (auto _ : state) {
        AMem<Pic> picture = Pic::Create("Bench", Pic::kMaxPoints, false, 1, points.data(), nullptr);
        const CError error = s.client.SetPicture("Show", *picture.GetData());
        if (error.IsError()) {
            Fail(state, error);
            break;
        }
        state.PauseTiming();
        s.Forget();
        s.fake->withState([](fc::ControllerState& st) { st.catalogs.clear(); });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Pic::kMaxPoints);
}
BENCHMARK(BM_PictureUpload30000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
