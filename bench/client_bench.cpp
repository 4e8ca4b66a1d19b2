// HSDsp through its exports, as a program calls it, against the fake controller on loopback:
// the round trip of a command line (median and 99th percentile; 10 or 40 ms would mean a
// request waits for the socket module's timer or for Nagle), a million global values set and
// read back, and the upload of a picture of 30,000 points. Beside them the floor of the same
// bytes over plain blocking sockets (a send, then receives that block, no wait before them): a
// ping-pong of the command's request and reply, and the upload's request sent raw in segments
// of 1460 bytes with its reply. Wall time and the calling thread's CPU time (the CPU column).
// Loading HSDsp starts its discovery, which broadcasts: run it inside scripts/isolated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "controller/client/HSDsp.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_stream.h"
#include "tools/fake_controller/fake_controller.h"

namespace {

namespace fc = qv::fake_controller;

constexpr std::uint32_t kAddress = 0x7F001001;  // 127.0.16.1
constexpr const char* kAddressText = "127.0.16.1";
constexpr std::uint32_t kPlainAddress = 0x7F001002;  // 127.0.16.2
constexpr std::int32_t kMillion = 1000000;
constexpr std::int32_t kMaxPoints = 30000;
// The payload of one TCP segment, as the client sends its requests.
constexpr std::size_t kSegment = 1460;
constexpr std::chrono::milliseconds kPlainWait{5000};

// The library's last error, or what failed when it has none.
std::string LastError(const char* what) {
    char text[512] = {};
    if (!HSDspDll_GetLastError(text, sizeof text) || text[0] == 0)
        return std::string(what) + " failed";
    return text;
}

// One fake controller and the library connected to it for the whole run.
struct Setup {
    std::unique_ptr<fc::FakeController> fake;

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
        if (!HSDspDll_Connect(kAddressText, 100)) {
            std::fprintf(stderr, "connect: %s\n", LastError("connect").c_str());
            std::exit(1);
        }
    }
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

void Fail(benchmark::State& state, const char* what) {
    state.SkipWithError(LastError(what).c_str());
}

std::vector<HSDspPoint> BenchPoints() {
    std::vector<HSDspPoint> points(kMaxPoints);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = {static_cast<std::uint16_t>(i % 64), static_cast<std::int16_t>(i),
                     static_cast<std::int16_t>(-static_cast<std::int32_t>(i)), 0};
    }
    return points;
}

// Uploads the benchmark's picture, "Bench" in catalog "Show".
bool UploadBenchPicture(const std::vector<HSDspPoint>& points) {
    return HSDspDll_SetPicture("Show", "Bench", kMaxPoints, points.data());
}

// The fake forgets the upload's records and its picture, so the next upload is new to it.
void ForgetUpload(Setup& s) {
    s.Forget();
    s.fake->withState([](fc::ControllerState& st) { st.catalogs.clear(); });
}

// The bytes of one request as the fake received them, and of its reply, for the plain runs.
struct Exchange {
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;
};

template <class Send>
Exchange Recorded(Setup& s, Send send) {
    s.Forget();
    const bool sent = send();
    std::vector<fc::RecordedRequest> requests = s.fake->takeRecords().requests;
    if (!sent || requests.size() != 1) {
        std::fprintf(stderr, "recording a request failed\n");
        std::exit(1);
    }
    // A reply without error: severity 0.
    return {std::move(requests[0].raw), {0}};
}

// A plain client connected to a plain server on loopback that answers every request of the
// exchange's size with its reply, or straight to the fake controller's command port.
class PlainPeer {
  public:
    PlainPeer(Exchange exchange, std::uint32_t address, std::uint16_t port)
        : exchange_(std::move(exchange)) {
        auto connected = qv::platform::TcpStream::connect(address, port);
        if (!connected) {
            std::fprintf(stderr, "connect to the fake: %s\n", connected.error().text.c_str());
            std::exit(1);
        }
        client_.emplace(std::move(connected).value());
    }
    explicit PlainPeer(Exchange exchange) : exchange_(std::move(exchange)) {
        auto listening = qv::platform::TcpListener::listen(kPlainAddress, 0);
        if (!listening) {
            std::fprintf(stderr, "listen: %s\n", listening.error().text.c_str());
            std::exit(1);
        }
        qv::platform::TcpListener listener = std::move(listening).value();
        auto connected = qv::platform::TcpStream::connect(kPlainAddress, listener.port());
        std::optional<qv::platform::TcpStream> accepted = listener.accept(kPlainWait);
        if (!connected || !accepted) {
            std::fprintf(stderr, "plain connection failed\n");
            std::exit(1);
        }
        client_.emplace(std::move(connected).value());
        server_ = std::thread([this, stream = std::move(*accepted)]() mutable { Serve(stream); });
    }
    ~PlainPeer() {
        client_.reset();
        if (server_.joinable()) {
            server_.join();
        }
    }

    const Exchange& exchange() const { return exchange_; }
    // Sends the request in pieces of at most piece bytes, then waits for the whole reply.
    bool RoundTrip(std::size_t piece) {
        std::span<const std::uint8_t> rest(exchange_.request);
        while (!rest.empty()) {
            const std::size_t n = std::min(piece, rest.size());
            if (!client_->sendAll(rest.first(n)).ok()) {
                return false;
            }
            rest = rest.subspan(n);
        }
        std::uint8_t reply[64];
        for (std::size_t got = 0; got < exchange_.reply.size();) {
            const auto r = client_->receive(reply);
            if (r.status != qv::platform::TcpStream::Received::Status::data) {
                return false;
            }
            got += r.count;
        }
        return true;
    }

  private:
    void Serve(qv::platform::TcpStream& stream) {
        std::vector<std::uint8_t> buffer(64 * 1024);
        std::size_t pending = 0;
        for (;;) {
            const auto r = stream.receive(buffer);
            if (r.status != qv::platform::TcpStream::Received::Status::data) {
                return;
            }
            for (pending += r.count; pending >= exchange_.request.size();
                 pending -= exchange_.request.size()) {
                if (!stream.sendAll(exchange_.reply).ok()) {
                    return;
                }
            }
        }
    }

    Exchange exchange_;
    std::optional<qv::platform::TcpStream> client_;
    std::thread server_;
};

void PlainRun(benchmark::State& state, PlainPeer& peer, std::size_t piece) {
    const Exchange& exchange = peer.exchange();
    for (auto _ : state) {
        if (!peer.RoundTrip(piece)) {
            state.SkipWithError("plain exchange failed");
            break;
        }
    }
    state.counters["request_bytes"] = static_cast<double>(exchange.request.size());
}

void BM_ExeCmdRoundTrip(benchmark::State& state) {
    Setup& s = Shared();
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = HSDspDll_ExeCmd("PING");
        const auto end = std::chrono::steady_clock::now();
        if (!done) {
            Fail(state, "ExeCmd");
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

void BM_PlainPingPongOfExeCmd(benchmark::State& state) {
    Setup& s = Shared();
    static const Exchange exchange = Recorded(s, [] { return HSDspDll_ExeCmd("PING"); });
    PlainPeer peer(exchange);
    PlainRun(state, peer, kSegment);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPingPongOfExeCmd)->MinTime(2.0)->UseRealTime();

void BM_SetGlobalValuesMillion(benchmark::State& state) {
    Setup& s = Shared();
    std::vector<double> values(kMillion);
    for (std::int32_t i = 0; i < kMillion; ++i) {
        values[static_cast<std::size_t>(i)] = i * 0.5;
    }
    for (auto _ : state) {
        if (!HSDspDll_SetGlobalValues(0, kMillion, values.data())) {
            Fail(state, "SetGlobalValues");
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
        if (!HSDspDll_GetGlobalValues(0, kMillion, values.data())) {
            Fail(state, "GetGlobalValues");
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
    const std::vector<HSDspPoint> points = BenchPoints();
    for (auto _ : state) {
        if (!UploadBenchPicture(points)) {
            Fail(state, "SetPicture");
            break;
        }
        state.PauseTiming();
        ForgetUpload(s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMaxPoints);
}
BENCHMARK(BM_PictureUpload30000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainUploadOfPicture30000(benchmark::State& state) {
    Setup& s = Shared();
    static const Exchange exchange = Recorded(s, [&] {
        const bool uploaded = UploadBenchPicture(BenchPoints());
        s.fake->withState([](fc::ControllerState& st) { st.catalogs.clear(); });
        return uploaded;
    });
    PlainPeer peer(exchange);
    PlainRun(state, peer, kSegment);
    state.SetItemsProcessed(state.iterations() * kMaxPoints);
}
BENCHMARK(BM_PlainUploadOfPicture30000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same request sent raw to the fake controller, which decodes it as it does the client's:
// what the fake's own work adds to the upload.
void BM_RawUploadOfPicture30000ToTheFake(benchmark::State& state) {
    Setup& s = Shared();
    const std::vector<HSDspPoint> points = BenchPoints();
    static const Exchange exchange = Recorded(s, [&] { return UploadBenchPicture(points); });
    PlainPeer peer(exchange, kAddress, s.fake->commandPort());
    for (auto _ : state) {
        if (!peer.RoundTrip(kSegment)) {
            state.SkipWithError("raw upload failed");
            break;
        }
        state.PauseTiming();
        ForgetUpload(s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMaxPoints);
}
BENCHMARK(BM_RawUploadOfPicture30000ToTheFake)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
