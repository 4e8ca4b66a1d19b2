// Loopback TCP through the framework's sockets on both ends: the bytes per second of a 1 MiB
// transfer in 1460-byte pieces, and the round trip of a 64-byte request and its reply. A round
// trip near 10 or 40 ms would mean a push waits for the timer task or for Nagle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "controller/modules/lsockwin/l_sock_win.h"
#include "controller/modules/lsockwin/li_socket_vcpp.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/l_socket.h"
#include "controller/system/system_lock.h"

namespace {

using hsdsp::AMem;
using hsdsp::LiSocketBase;
using hsdsp::LiSocketVCpp;
using hsdsp::LMutexLock;
using hsdsp::LSocket;
using hsdsp::SystemLock;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::int32_t kTimeout = 500;
// 1048576 bytes: 718 full pieces make 1048280, so the last send of a transfer carries the
// remaining 296.
constexpr std::int32_t kTransfer = 1 << 20;
constexpr std::int32_t kPiece = 1460;
constexpr std::int32_t kMessage = 64;

// A client facade connected to a server end accepted through the framework, whose calls run
// under SystemLock as the facade's do.
struct Link {
    AMem<LiSocketBase> listener = LiSocketVCpp::Create(true);
    AMem<LiSocketBase> server;
    LSocket client;

    Link() {
        std::uint32_t address = 0;
        std::int32_t port = 0;
        hsdsp::LSockWin::Offer();
        {
            LMutexLock hold(SystemLock);
            // Port 0 lets the system pick a free port, so the real one is known only after the
            // bind and is read back for the client to connect to.
            listener->Bind(kLoopback, 0);
            listener->Listen(1);
            listener->GetLocalAddress(address, port);
        }
        client.Open(LSocket::kTcp, 0);
        client.Connect(kLoopback, port, kTimeout);
        LMutexLock hold(SystemLock);
        // One thread can connect first and accept afterwards, because the system completes the
        // connection in the listener's queue.
        server = listener->Accept(kTimeout);
    }
    std::int32_t ServerReceive(void* buffer, std::int32_t minimum, std::int32_t maximum) {
        LMutexLock hold(SystemLock);
        return server->Receive(buffer, minimum, maximum, kTimeout, 0);
    }
    std::int32_t ServerSend(const void* data, std::int32_t length) {
        LMutexLock hold(SystemLock);
        return server->Send(data, length, kTimeout, LSocket::kPush);
    }
};

void BM_LoopbackTransfer1MiB(benchmark::State& state) {
    Link link;
    std::atomic<bool> stop{false};
    std::thread server([&] {
        std::vector<std::uint8_t> buffer(64 * 1024);
        while (!stop) {
            std::int32_t got = 0;
            while (got < kTransfer && !stop) {
                // A minimum of 1 takes whatever has arrived. The maximum shrinks to what is left
                // of this transfer, so got can reach kTransfer but not pass it. A result of 0 adds
                // nothing and the loop looks at stop again.
                const std::int32_t n = link.ServerReceive(
                    buffer.data(), 1, std::min<std::int32_t>(kTransfer - got, 64 * 1024));
                if (n < 0)
                    return;
                got += n;
            }
            // got is short when stop ended the inner loop; only a whole transfer is acknowledged.
            if (got == kTransfer)
                link.ServerSend("k", 1);
        }
    });
    const std::vector<std::uint8_t> piece(kPiece, 0xA5);
    for (auto _ : state) {
        for (std::int32_t sent = 0; sent < kTransfer; sent += kPiece) {
            const std::int32_t length = std::min(kPiece, kTransfer - sent);
            if (link.client.Send(piece.data(), length, kTimeout, 0) != length)
                state.SkipWithError("a send failed");
        }
        // The pieces were sent without kPush, so the rest is flushed before waiting: the server
        // answers only after the last byte.
        link.client.Flush(0);
        char ack = 0;
        // Waiting for the acknowledgement makes the measured time include the arrival of all
        // bytes, not just their handover to the sender's buffers.
        if (link.client.Receive(&ack, 1, 1, kTimeout, 0) != 1)
            state.SkipWithError("no acknowledgement");
    }
    state.SetBytesProcessed(state.iterations() * kTransfer);
    // stop is set before the close so that the server's loops end, and the join comes last because
    // the thread uses link and stop by reference.
    stop = true;
    link.client.Close(hsdsp::kLTrue);
    server.join();
}

void BM_LoopbackRoundTrip64(benchmark::State& state) {
    Link link;
    std::atomic<bool> stop{false};
    std::thread server([&] {
        std::uint8_t request[kMessage];
        while (!stop) {
            // A receive that brings less than a whole message is not echoed; the loop checks stop
            // and tries again.
            if (link.ServerReceive(request, kMessage, kMessage) != kMessage)
                continue;
            link.ServerSend(request, kMessage);
        }
    });
    std::vector<double> micros;
    // Reserved ahead so that the first 100000 samples cause no reallocation inside the measured
    // loop.
    micros.reserve(100000);
    std::uint8_t request[kMessage] = {};
    std::uint8_t reply[kMessage] = {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        link.client.Send(request, kMessage, kTimeout, LSocket::kPush);
        if (link.client.Receive(reply, kMessage, kMessage, kTimeout, 0) != kMessage)
            state.SkipWithError("no reply");
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        // The upper middle for an even count: of 4 samples, the one at index 2. For 1000 samples
        // the next line reads index 990.
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    stop = true;
    link.client.Close(hsdsp::kLTrue);
    server.join();
}

// Real time, because the work is shared with the server thread and much of it is waiting, which
// this thread's processor time would not count.
BENCHMARK(BM_LoopbackTransfer1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopbackRoundTrip64)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
