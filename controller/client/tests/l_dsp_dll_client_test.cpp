// Connections against fake controllers: the handshake, its refusals, the cache of idle
// connections and the one reconnect after a broken connection.
#include "controller/client/l_dsp_dll_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "testing/controller/controller_fixture.h"

namespace hsdsp::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Outcome = fc::RecordedRequest::Outcome;
using namespace std::chrono_literals;

std::string TextOf(const CError& error) {
    return error.GetText().GetText();
}

TEST(LDspDllClientHandshake, ExchangesVersionsThenMovesToTheNamedPortAndClosesTheFirst) {
    auto fake = StartFake(ControllerAddress(1));
    LDspDllClient client;
    ASSERT_FALSE(client.Connect(ControllerAddress(1), 300).IsError());
    EXPECT_TRUE(client.IsCurrentOpen());
    EXPECT_EQ(client.GetCurrentAddress(), ControllerAddress(1));
    ASSERT_TRUE(fake->waitFor([](const auto& r) {
        return r.handshakes.size() == 1 && r.handshakes[0].closedByClient && r.openConnections == 1;
    }));
    // The client's versions, newest 1 and oldest 0, and nothing else on the first connection.
    EXPECT_EQ(fake->records().handshakes[0].received, (Bytes{1, 0}));

    ASSERT_FALSE(client.ExeCmd("ROOT").IsError());
    const auto requests = Take(*fake).requests;
    ASSERT_EQ(requests.size(), 1u);
    // Code 1, the time-out 300 as a compact (254, then 16 bits), the text.
    EXPECT_EQ(requests[0].raw, (Bytes{1, 254, 1, 44, 4, 'R', 'O', 'O', 'T'}));
    EXPECT_EQ(requests[0].connection, 1u);
}

// A refused handshake leaves its connection current; the next command writes nothing onto the
// handshake socket, tries the address once more and ends with the same refusal.
TEST(LDspDllClientHandshake, RefusesIncompatibleVersionsAndNeverSendsARequestOnTheFirstSocket) {
    const struct {
        std::int32_t newest, oldest;
        const char* text;
    } cases[] = {
        {2, 2, "Cannot handle incompatible (newer) format!"},
        {-1, -1, "Cannot handle incompatible (old) format!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto fake = StartFake(ControllerAddress(2), {c.newest, c.oldest, std::nullopt});
        LDspDllClient client;
        EXPECT_EQ(TextOf(client.Connect(ControllerAddress(2), 100)), c.text);
        EXPECT_EQ(client.GetCurrentAddress(), ControllerAddress(2));

        EXPECT_EQ(TextOf(client.ExeCmd("ROOT")), c.text);
        ASSERT_TRUE(fake->waitFor([](const auto& r) { return r.handshakes.size() == 2; }));
        const auto records = fake->records();
        for (const auto& handshake : records.handshakes) {
            EXPECT_EQ(handshake.received, Bytes{});
        }
        EXPECT_EQ(records.requests.size(), 0u);
        EXPECT_EQ(records.connectionsAccepted, 0u);
    }
}

TEST(LDspDllClientHandshake, FailsWhenTheNamedPortIsNoPort) {
    auto fake = StartFake(ControllerAddress(3));
    // 65536 more than the real port would reach it if the port were cut to 16 bits.
    for (const std::int32_t port : {0, -1, 65536 + fake->commandPort(), 70000}) {
        SCOPED_TRACE(port);
        fake->setHandshake({1, 0, port});
        LDspDllClient client;
        EXPECT_EQ(TextOf(client.Connect(ControllerAddress(3), 100)), "Cannot connect to DSP! (2)");
        EXPECT_EQ(fake->records().connectionsAccepted, 0u);
    }
}

TEST(LDspDllClientHandshake, FailsWithoutAController) {
    LDspDllClient client;
    for (const std::uint32_t address : {0U, ControllerAddress(99)}) {
        EXPECT_EQ(TextOf(client.Connect(address, 100)), "Cannot connect to DSP!");
        EXPECT_FALSE(client.IsCurrentOpen());
    }
    // The failed connection is current, so the command tries its address again.
    EXPECT_EQ(TextOf(client.ExeCmd("ROOT")), "Cannot connect to DSP!");
}

TEST(LDspDllClientHandshake, CommandsWithoutAnyConnectionFail) {
    LDspDllClient client;
    EXPECT_EQ(TextOf(client.ExeCmd("ROOT")), "No current connection");
    EXPECT_EQ(TextOf(client.GetError()), "No current connection");
}

TEST_F(ControllerTest, ConnectingAgainToTheCurrentControllerKeepsItAndTakesTheNewTimeout) {
    ASSERT_FALSE(client.Connect(ControllerAddress(1), 7).IsError());
    ASSERT_FALSE(client.ExeCmd("A").IsError());
    const auto records = Take(*fake);
    EXPECT_EQ(records.handshakes.size(), 1u);
    ASSERT_EQ(records.requests.size(), 1u);
    EXPECT_EQ(records.requests[0].integer("timeout"), 7);
    EXPECT_EQ(client.GetCommandTimeout(), 7);
}

TEST(LDspDllClientCache, KeepsTheTenMostRecentlyLeftConnectionsOpen) {
    std::vector<std::unique_ptr<fc::FakeController>> fakes;
    for (std::uint32_t n = 1; n <= 12; ++n) {
        fakes.push_back(StartFake(ControllerAddress(n)));
    }
    LDspDllClient client;
    for (std::uint32_t n = 1; n <= 12; ++n) {
        ASSERT_FALSE(client.Connect(ControllerAddress(n), 100).IsError()) << n;
    }
    HArray<std::uint32_t> cached = client.GetCachedAddresses();
    ASSERT_EQ(cached.GetCount(), 10);
    for (std::int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(*cached.GetAt(i), ControllerAddress(11 - static_cast<std::uint32_t>(i)));
    }
    // The one parked longest ago is closed; the others stay open.
    EXPECT_TRUE(fakes[0]->waitFor([](const auto& r) { return r.openConnections == 0; }));
    // The fake counts a connection once its accepting thread has it, which may come just
    // after the client's connect returned.
    for (std::size_t i = 1; i < 12; ++i) {
        EXPECT_TRUE(fakes[i]->waitFor([](const auto& r) { return r.openConnections == 1; })) << i;
        EXPECT_EQ(fakes[i]->records().openConnections, 1u) << i;
    }

    // Back to a parked one: no new handshake, and it leaves the cache.
    ASSERT_FALSE(client.Connect(ControllerAddress(5), 100).IsError());
    ASSERT_FALSE(client.ExeCmd("five").IsError());
    EXPECT_EQ(fakes[4]->records().handshakes.size(), 1u);
    EXPECT_EQ(fakes[4]->records().requests.size(), 1u);
    cached = client.GetCachedAddresses();
    EXPECT_EQ(cached.GetCount(), 10);
    EXPECT_EQ(*cached.GetAt(0), ControllerAddress(12));

    // Back to the closed one: a new handshake.
    ASSERT_FALSE(client.Connect(ControllerAddress(1), 100).IsError());
    EXPECT_EQ(fakes[0]->records().handshakes.size(), 2u);

    client.Disconnect();
    for (auto& fake : fakes) {
        EXPECT_TRUE(fake->waitFor([](const auto& r) { return r.openConnections == 0; }));
    }
    EXPECT_EQ(client.GetCachedAddresses().GetCount(), 0);
    EXPECT_EQ(client.GetCurrentAddress(), 0u);
}

TEST_F(ControllerTest, ABrokenConnectionIsMadeAgainOnceAndTheCommandRepeated) {
    TakeRequests();
    fake->dropAfter(0);
    ASSERT_FALSE(client.ExeCmd("again").IsError());
    const auto records = Take(*fake);
    EXPECT_EQ(records.handshakes.size(), 1u);
    ASSERT_EQ(records.requests.size(), 2u);
    EXPECT_EQ(records.requests[0].outcome, Outcome::dropped);
    EXPECT_EQ(records.requests[1].outcome, Outcome::answered);
    EXPECT_EQ(records.requests[1].text("command_line"), "again");
    EXPECT_NE(records.requests[0].connection, records.requests[1].connection);
}

TEST_F(ControllerTest, ASecondBreakEndsTheCommandWithTheConnectionsError) {
    TakeRequests();
    fake->dropAfter(0);
    fake->dropAfter(0);
    fake->dropAfter(0);
    EXPECT_EQ(TextOf(client.ExeCmd("again")), "Socket error: Connection shutdown!");
    const auto records = Take(*fake);
    EXPECT_EQ(records.handshakes.size(), 1u);
    EXPECT_EQ(records.requests.size(), 2u);
    EXPECT_FALSE(client.IsCurrentOpen());
    // The next command starts with a budget of its own.
    EXPECT_EQ(TextOf(client.ExeCmd("later")), "Socket error: Connection shutdown!");
    EXPECT_FALSE(client.ExeCmd("then").IsError());
}

TEST_F(ControllerTest, ARefusalOfTheControllerIsNotRepeated) {
    TakeRequests();
    fake->failNext({2, 17, "Busy!"});
    const CError error = client.ExeCmd("no");
    EXPECT_EQ(TextOf(error), "Busy!");
    EXPECT_EQ(error.GetCode(), 17);
    EXPECT_EQ(TakeRequests().size(), 1u);
    EXPECT_TRUE(client.IsCurrentOpen());
    // A warning is no failure.
    fake->failNext({1, 3, "Careful"});
    EXPECT_FALSE(client.ExeCmd("yes").IsError());
}

// A connection whose archive holds an error is done with: connecting to its controller again
// makes a new one, and leaving it for another controller does not park it.
TEST_F(ControllerTest, ABrokenCurrentConnectionIsNeitherKeptNorParked) {
    TakeRequests();
    // Both tries of the command break: the current connection stays, closed, with its error.
    fake->dropAfter(0);
    fake->dropAfter(0);
    ASSERT_TRUE(client.ExeCmd("x").IsError());
    ASSERT_FALSE(client.IsCurrentOpen());
    const CError again = client.Connect(ControllerAddress(1), kTimeout);
    EXPECT_FALSE(again.IsError()) << TextOf(again);
    EXPECT_TRUE(client.IsCurrentOpen());
    EXPECT_FALSE(client.ExeCmd("y").IsError());
    // The repetition's handshake and the new connection's.
    EXPECT_EQ(Take(*fake).handshakes.size(), 2u);

    fake->dropAfter(0);
    fake->dropAfter(0);
    ASSERT_TRUE(client.ExeCmd("z").IsError());
    auto other = StartFake(ControllerAddress(6));
    ASSERT_FALSE(client.Connect(ControllerAddress(6), kTimeout).IsError());
    EXPECT_EQ(client.GetCachedAddresses().GetCount(), 0);
}

// Requests of several threads on one client run one at a time through the one I/O buffer.
TEST_F(ControllerTest, ThreadsShareTheClientOneRequestAtATime) {
    fake->withState([](fc::ControllerState& s) { s.globalValues = {0.5, 1.5, 2.5, 3.5}; });
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (std::int32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                double value = -1;
                const CError error = client.GetGlobalValue(t, value);
                if (error.IsError() || value != t + 0.5) {
                    ++wrong;
                }
                std::int16_t faders[2];
                if (client.GetFaderValues(t, 2, faders).IsError()) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Take(*fake).handshakes.size(), 1u);
}

// A controller that trickles its handshake (here 15 bytes: its numbers in the five-byte form)
// gets one idle time-out of 1000 ticks for all of it, not one per read: the connect fails
// within it at a byte every 2 s and every 9.5 s, and so does a command whose one repeat meets
// such a handshake after its connection broke.
TEST(LDspDllClientTimeouts, ATricklingHandshakeEndsWithinOneIdleTimeout) {
    using Clock = std::chrono::steady_clock;
    const auto trickling = [](std::chrono::milliseconds perByte) {
        fc::FakeController::HandshakeSettings settings;
        settings.trickle = perByte;
        settings.wideCompacts = true;
        return settings;
    };
    auto everyTwo = StartFake(ControllerAddress(20), trickling(2000ms));
    auto everyNineAndAHalf = StartFake(ControllerAddress(21), trickling(9500ms));
    auto repeated = StartFake(ControllerAddress(22));
    LDspDllClient repeating;
    ASSERT_FALSE(repeating.Connect(ControllerAddress(22), 0).IsError());
    repeated->dropAfter(0);
    repeated->setHandshake(trickling(2000ms));

    struct Timed {
        const char* what;
        std::function<CError()> call;
        CError error;
        Clock::duration took{};
    } calls[] = {
        {"connect, a byte every 2 s",
         [] { return LDspDllClient().Connect(ControllerAddress(20), 0); },
         {},
         {}},
        {"connect, a byte every 9.5 s",
         [] { return LDspDllClient().Connect(ControllerAddress(21), 0); },
         {},
         {}},
        {"a command's repeat", [&] { return repeating.ExeCmd("again"); }, {}, {}},
    };
    std::vector<std::thread> threads;
    for (Timed& timed : calls) {
        threads.emplace_back([&timed] {
            const auto start = Clock::now();
            timed.error = timed.call();
            timed.took = Clock::now() - start;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const Timed& timed : calls) {
        SCOPED_TRACE(timed.what);
        EXPECT_EQ(TextOf(timed.error), "UnbufferedReadRaw: Timeout!");
        // 10 s and a little for a loaded machine; a fresh wait per read takes 30 s or more.
        EXPECT_LT(timed.took, 11500ms)
            << std::chrono::duration_cast<std::chrono::milliseconds>(timed.took).count() << " ms";
    }
}

// The reply is awaited for the command time-out plus 1000 ticks: the largest time-out must
// not wrap that sum into a poll that gives up at once.
TEST(LDspDllClientTimeouts, TheLargestCommandTimeoutStillWaitsForTheReply) {
    auto fake = StartFake(ControllerAddress(4));
    LDspDllClient client;
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    ASSERT_FALSE(client.Connect(ControllerAddress(4), kLargest).IsError());
    fake->setReplyDelay(50ms);
    const CError error = client.ExeCmd("slow");
    EXPECT_FALSE(error.IsError()) << TextOf(error);
    const auto requests = Take(*fake).requests;
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().integer("timeout"), kLargest);
}

// The reply is awaited for the command time-out beyond the 1000 ticks that every reply gets.
TEST(LDspDllClientTimeouts, AReplySlowerThanTenSecondsArrivesWithinTheCommandTimeout) {
    auto fake = StartFake(ControllerAddress(7));
    LDspDllClient client;
    ASSERT_FALSE(client.Connect(ControllerAddress(7), 100).IsError());
    fake->setReplyDelay(10300ms);
    const CError error = client.ExeCmd("slow");
    EXPECT_FALSE(error.IsError()) << TextOf(error);
    EXPECT_TRUE(client.IsCurrentOpen());
}

// A negative command time-out is a value like any other on the wire (a compact of 32 bits),
// also for the requests whose results come as a range; the reply still gets its 1000 ticks.
TEST(LDspDllClientTimeouts, ANegativeCommandTimeoutIsSentAsGivenAndWaitsTheUsualTime) {
    auto fake = StartFake(ControllerAddress(5));
    LDspDllClient client;
    fake->setReplyDelay(50ms);
    const struct {
        std::int32_t timeout;
        Bytes compact;
    } cases[] = {
        {-1, {255, 0xFF, 0xFF, 0xFF, 0xFF}},
        {-1000, {255, 0xFF, 0xFF, 0xFC, 0x18}},
        {std::numeric_limits<std::int32_t>::min(), {255, 0x80, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        ASSERT_FALSE(client.Connect(ControllerAddress(5), c.timeout).IsError());
        float shared[2];
        double globals[1];
        CError error = client.GetSharedVars(62, 2, shared);
        EXPECT_FALSE(error.IsError()) << TextOf(error);
        error = client.GetGlobalValues(7, 1, globals);
        EXPECT_FALSE(error.IsError()) << TextOf(error);
        error = client.ExeCmd("x");
        EXPECT_FALSE(error.IsError()) << TextOf(error);
        const auto requests = Take(*fake).requests;
        ASSERT_EQ(requests.size(), 3u);
        Bytes sharedRequest{28};
        sharedRequest.insert(sharedRequest.end(), c.compact.begin(), c.compact.end());
        sharedRequest.insert(sharedRequest.end(), {62, 63});
        EXPECT_EQ(requests[0].raw, sharedRequest);
        Bytes globalsRequest{32};
        globalsRequest.insert(globalsRequest.end(), c.compact.begin(), c.compact.end());
        globalsRequest.insert(globalsRequest.end(), {7, 7});
        EXPECT_EQ(requests[1].raw, globalsRequest);
        EXPECT_EQ(requests[2].integer("timeout"), c.timeout);
    }
}

}  // namespace
}  // namespace hsdsp::testing
