// A fixed-seed mutation run of the reply decoders: every command that reads results gets its
// valid reply cut at every length, with bytes changed and hostile counts put in. Each call must
// end soon, without touching memory it does not own (the sanitizers watch), and with its
// outputs cleared whenever it reports an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "controller/client/l_dsp_dll_client.h"
#include "platform/tcp_listener.h"
#include "testing/controller/controller_fixture.h"
#include "tools/fake_controller/wire_writer.h"

namespace hsdsp::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A controller that takes the handshake, answers the one request of each command connection
// with the bytes it is given and closes the connection, so that a reply cut short ends the
// client's read at once instead of after its time-out.
class ReplyingPeer {
  public:
    // The handshake port is fixed, while port 0 lets the system choose the command port, which
    // Serve then tells the client. If the first listen fails, its error is carried into commands,
    // so one check covers both. The thread starts only when both listeners exist.
    explicit ReplyingPeer(std::uint32_t address) {
        auto handshake = qv::platform::TcpListener::listen(address, 8204);
        auto commands = handshake ? qv::platform::TcpListener::listen(address, 0) : handshake;
        EXPECT_TRUE(commands.ok()) << commands.error().text;
        if (commands) {
            handshake_ = std::move(handshake).value();
            commands_ = std::move(commands).value();
            thread_ = std::thread([this] { Serve(); });
        }
    }
    // The join comes before the members go, as Serve uses the listeners, the mutex and the reply.
    // It can take a few seconds if Serve is inside one of its two-second waits; the idle accept
    // notices stop_ within about 20 ms.
    ~ReplyingPeer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Takes effect for the next command that is answered. The lock is needed because Serve reads
    // the reply on its own thread.
    void SetReply(Bytes reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }

  private:
    // Each round serves one command: greeting out, two bytes in, command port out, then a second
    // connection that carries the request and the reply. A step that times out or comes up short
    // abandons the round, and the streams close as they leave scope.
    void Serve() {
        while (!stop_) {
            // The short wait bounds how long the loop goes without looking at stop_.
            std::optional<qv::platform::TcpStream> first = handshake_->accept(20ms);
            if (!first) {
                continue;
            }
            fc::WireWriter hello;
            hello.compact(1).compact(0);
            Bytes versions(2);
            (void)first->sendAll(hello.bytes());
            if (first->receive(versions, 2s).count != 2) {
                continue;
            }
            fc::WireWriter port;
            port.compact(commands_->port());
            (void)first->sendAll(port.bytes());
            std::optional<qv::platform::TcpStream> second = commands_->accept(2s);
            // One receive is enough, since the content of the request does not matter: the peer
            // only waits for its arrival before it answers.
            Bytes request(1460);
            if (!second || second->receive(request, 2s).count == 0) {
                continue;
            }
            std::lock_guard lock(mutex_);
            (void)second->sendAll(reply_);
        }
    }

    std::optional<qv::platform::TcpListener> handshake_;
    std::optional<qv::platform::TcpListener> commands_;
    std::mutex mutex_;
    Bytes reply_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Puts a no-error result in front of the command's own results, as a reply starts with it. The
// mutations therefore also hit the error part, not just the data behind it.
Bytes Reply(const std::function<void(fc::WireWriter&)>& results) {
    fc::WireWriter out;
    out.error({});
    results(out);
    return out.take();
}

// A command, its valid reply, and whether its outputs are cleared as an error demands.
struct Case {
    const char* what;
    Bytes reply;
    // Returns whether the command reported an error and sets clean on every path. The outputs are
    // preset to values such as 7, 9 or "old" where clearing has to be told apart from never having
    // been written.
    std::function<bool(LDspDllClient&, bool& clean)> call;
};

std::vector<Case> Cases() {
    return {
        {"ExeCmd", Reply([](auto&) {}),
         [](LDspDllClient& c, bool& clean) {
             // There are no outputs to clear, so only the error result and the time count.
             clean = true;
             return c.ExeCmd("x").IsError();
         }},
        {"GetGlobalValue", Reply([](auto& w) { w.i32(0).f64(2.5); }),
         [](LDspDllClient& c, bool& clean) {
             double value = 7;
             const bool failed = c.GetGlobalValue(1, value).IsError();
             clean = !failed || value == 0;
             return failed;
         }},
        {"GetNames", Reply([](auto& w) { w.compact(2).text("ab").text("c"); }),
         [](LDspDllClient& c, bool& clean) {
             HArray<AString> names;
             const bool failed = c.GetNames(0, "", names).IsError();
             clean = !failed || names.GetCount() == 0;
             return failed;
         }},
        {"GetFaderValues", Reply([](auto& w) { w.u16(1).u16(2).u16(3); }),
         [](LDspDllClient& c, bool& clean) {
             std::int16_t values[3] = {9, 9, 9};
             const bool failed = c.GetFaderValues(0, 3, values).IsError();
             clean = !failed || std::all_of(values, values + 3, [](auto v) { return v == 0; });
             return failed;
         }},
        {"GetSharedVars", Reply([](auto& w) { w.f32(1.5F).f32(-1); }),
         [](LDspDllClient& c, bool& clean) {
             float values[2] = {9, 9};
             const bool failed = c.GetSharedVars(0, 2, values).IsError();
             clean = !failed || std::all_of(values, values + 2, [](auto v) { return v == 0; });
             return failed;
         }},
        {"GetFaderButtons", Reply([](auto& w) { w.compact(4).u16(1).u16(2).u16(3).u16(4); }),
         [](LDspDllClient& c, bool& clean) {
             // The 64 states come from four 16-bit words, one bit per button, and are widened to a
             // byte each.
             std::uint8_t states[64];
             std::fill_n(states, 64, std::uint8_t{9});
             const bool failed = c.GetFaderButtons(0, 64, states).IsError();
             clean = !failed || std::all_of(states, states + 64, [](auto v) { return v == 0; });
             return failed;
         }},
        {"GetGlobalValues", Reply([](auto& w) { w.f64(1).f64(-2).f64(0.25); }),
         [](LDspDllClient& c, bool& clean) {
             double values[3] = {9, 9, 9};
             const bool failed = c.GetGlobalValues(5, 3, values).IsError();
             clean = !failed || std::all_of(values, values + 3, [](auto v) { return v == 0; });
             return failed;
         }},
        {"GetEntries", Reply([](auto& w) { w.u16(10).u8(0x81).u8(0x03); }),
         [](LDspDllClient& c, bool& clean) {
             // The flags have no preset value and are checked whether or not the call failed: all
             // 16 bytes must be written, and with nothing but 0 or 1, though the valid reply
             // announces only 10.
             std::uint8_t flags[16];
             const bool failed = c.GetEntries(1, flags, 16).IsError();
             clean = std::all_of(flags, flags + 16, [](auto v) { return v <= 1; });
             return failed;
         }},
        {"GetEntryName", Reply([](auto& w) { w.u16(3).u8('a').u8('b').u8(0x84); }),
         [](LDspDllClient& c, bool& clean) {
             AString name("old");
             const bool failed = c.GetEntryName(1, 1, name).IsError();
             // The length limit holds for successful calls too, so a huge count in the reply must
             // not lead to a name of that size.
             clean = (!failed || name.GetLength() == 0) && name.GetLength() <= 1000;
             return failed;
         }},
    };
}

// Returns every proper prefix of the reply, the empty one included, followed by 40 random changes,
// ten of each kind. The generator is shared by all commands, so adding or reordering a case
// changes the mutations of those after it.
std::vector<Bytes> Mutations(const Bytes& valid, std::mt19937& random) {
    std::vector<Bytes> out;
    for (std::size_t n = 0; n < valid.size(); ++n) {
        out.emplace_back(valid.begin(), valid.begin() + static_cast<long>(n));
    }
    // The first three are compact numbers: 0x7FFFFFFF, the same form with the sign bit set, and
    // 65535. The short ones shift or misalign what follows them.
    const Bytes hostile[] = {{255, 0x7F, 0xFF, 0xFF, 0xFF},
                             {255, 0x80, 0, 0, 0},
                             {254, 0xFF, 0xFF},
                             {0xFF, 0xFF},
                             {7},
                             {2, 0, 0}};
    // Both bounds are included. Picking a byte therefore needs size() - 1, and so a reply that is
    // not empty, while an insertion may use size() to append.
    const auto at = [&](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size)(random);
    };
    for (int i = 0; i < 40; ++i) {
        Bytes bytes = valid;
        switch (i % 4) {
            case 0:
                // The new byte can equal the old one, and the bit flips below can cancel out, so a
                // mutated reply may still be valid.
                bytes[at(bytes.size() - 1)] = static_cast<std::uint8_t>(random());
                break;
            case 1: {
                const Bytes& insert = hostile[at(std::size(hostile) - 1)];
                bytes.insert(bytes.begin() + static_cast<long>(at(bytes.size())), insert.begin(),
                             insert.end());
                break;
            }
            case 2: {
                const Bytes& replace = hostile[at(std::size(hostile) - 1)];
                const std::size_t from = at(bytes.size() - 1);
                // Grows the reply when the replacement runs over its end: 5 bytes placed at offset
                // 10 of 12 make it 15 long. It never shrinks it.
                bytes.resize(std::max(bytes.size(), from + replace.size()));
                std::copy(replace.begin(), replace.end(), bytes.begin() + static_cast<long>(from));
                break;
            }
            default:
                for (int k = 0; k < 3; ++k) {
                    bytes[at(bytes.size() - 1)] ^= static_cast<std::uint8_t>(1U << (random() % 8));
                }
                break;
        }
        out.push_back(std::move(bytes));
    }
    return out;
}

TEST(ReplyMutation, EveryDecoderEndsSoonAndClearsItsOutputsOnError) {
    constexpr std::uint32_t kAddress = ControllerAddress(200);
    // Declared before the client, so the peer is still serving when the client is destroyed.
    ReplyingPeer peer(kAddress);
    LDspDllClient client;
    ASSERT_FALSE(client.Connect(kAddress, 10).IsError());
    // A fixed seed lets a reported run number be reproduced, as long as the standard library stays
    // the same: the mapping done by uniform_int_distribution is not fixed by the standard.
    std::mt19937 random(20261217);
    int runs = 0;
    int failures = 0;
    for (const Case& c : Cases()) {
        // The valid reply reads back without an error.
        peer.SetReply(c.reply);
        bool clean = false;
        EXPECT_FALSE(c.call(client, clean)) << c.what;
        for (const Bytes& reply : Mutations(c.reply, random)) {
            peer.SetReply(reply);
            const auto start = std::chrono::steady_clock::now();
            const bool failed = c.call(client, clean);
            // The limit applies to each call, so a decoder that loops on a huge count or waits for
            // bytes that never come is caught by name and run.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.what << " run " << runs;
            EXPECT_TRUE(clean) << c.what << " run " << runs;
            ++runs;
            failures += failed ? 1 : 0;
        }
    }
    // Cut replies fail; so the run does reach the error paths.
    EXPECT_GT(failures, runs / 3);
}

}  // namespace
}  // namespace hsdsp::testing
