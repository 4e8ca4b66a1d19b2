#include "controller/client/net_dsp_com_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controller/client/l_socket_discovery_link.h"
#include "controller/system/system_lock.h"
#include "platform/ip_socket.h"
#include "testing/controller/discovery_bytes.h"
#include "testing/controller/seen_controllers.h"
#include "testing/controller/socket_module_environment.h"
#include "testing/controller/virtual_discovery_link.h"
#include "testing/platform/require_only_loopback.h"
#include "testing/platform/wait_until.h"
#include "tools/fake_controller/fake_controller.h"

namespace hsdsp {
namespace {

using testing::DiscoveryHeader;
using testing::DiscoveryMessage;
using testing::Seen;
using testing::VirtualDiscoveryLink;
using Bytes = std::vector<std::uint8_t>;

std::vector<Seen> Copy(DspTable& table) {
    return testing::SeenControllers(table);
}

// Discovery on a virtual clock: the handler, its table and the socket all read the link's
// ticks, which move only as far as the test lets them.
struct VirtualDiscovery {
    explicit VirtualDiscovery(std::uint32_t start)
        : link(std::make_shared<VirtualDiscoveryLink>(start)),
          table([l = link.get()] { return l->Now(); }),
          handler(link, table, [l = link.get()] { return l->Now(); }) {}

    std::shared_ptr<VirtualDiscoveryLink> link;
    DspTable table;
    NetDspComHandler handler;
};

std::int64_t Gap(std::uint32_t from, std::uint32_t to) {
    return static_cast<std::int32_t>(to - from);
}

TEST(NetDspComHandler, InSilenceSendsFiveFirstThenThreeLaterQueriesAndThenNone) {
    // Also across the wrap of the tick count.
    for (const std::uint32_t start : {1000u, 0xFFFFFF80u}) {
        SCOPED_TRACE(start);
        VirtualDiscovery discovery(start);
        discovery.handler.Start(true);
        ASSERT_TRUE(discovery.link->RunUntil(start + 10000));
        const auto sent = discovery.link->SentDatagrams();
        ASSERT_EQ(sent.size(), 8u);
        std::uint32_t previous = start;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            const bool first = i < 5;
            EXPECT_EQ(sent[i].bytes, DiscoveryMessage(first ? 3 : 2, 0, 0, ""));
            EXPECT_EQ(sent[i].address, 0xFFFFFFFFu);
            EXPECT_EQ(sent[i].port, 8201);
            const std::int64_t gap = Gap(previous, sent[i].at);
            EXPECT_GE(gap, first ? 20 : 100);
            EXPECT_LE(gap, first ? 29 : 149);
            previous = sent[i].at;
        }
        ASSERT_TRUE(discovery.link->RunUntil(start + 200000));
        EXPECT_EQ(discovery.link->SentDatagrams().size(), 8u);
    }
}

// Tick 0 is a time like any other: a query due at it leaves then, not a new period later.
// Started 25 ticks before the count wraps, the first query falls on tick 0 one time in ten.
TEST(NetDspComHandler, AQueryDueAtTickZeroLeavesThen) {
    const std::uint32_t start = 0xFFFFFFE7u;
    int onZero = 0;
    for (int run = 0; run < 200; ++run) {
        VirtualDiscovery discovery(start);
        discovery.handler.Start(true);
        ASSERT_TRUE(discovery.link->RunUntil(start + 30));
        const auto sent = discovery.link->SentDatagrams();
        ASSERT_EQ(sent.size(), 1u) << run;
        EXPECT_GE(Gap(start, sent[0].at), 20) << run;
        EXPECT_LE(Gap(start, sent[0].at), 29) << run;
        onZero += sent[0].at == 0 ? 1 : 0;
    }
    EXPECT_GT(onZero, 0);
}

TEST(NetDspComHandler, AnotherClientsFirstQueryShortensTheNextSlots) {
    const std::uint32_t start = 1000;
    VirtualDiscovery discovery(start);
    discovery.handler.Start(true);
    // The sixth query leaves 200..294 ticks after start, the seventh not before 300.
    ASSERT_TRUE(discovery.link->RunUntil(start + 295));
    ASSERT_EQ(discovery.link->SentDatagrams().size(), 6u);
    discovery.link->Deliver(DiscoveryMessage(3, 0, 0, ""), start + 295);
    ASSERT_TRUE(discovery.link->RunUntil(start + 5000));
    const auto sent = discovery.link->SentDatagrams();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_GE(Gap(start + 295, sent[6].at), 20);
    EXPECT_LE(Gap(start + 295, sent[6].at), 29);
    EXPECT_GE(Gap(sent[6].at, sent[7].at), 20);
    EXPECT_LE(Gap(sent[6].at, sent[7].at), 29);
}

// The later slots are counted from the first slot that sends no first query: another client's
// later query heard just before the first later query then leaves that query's time alone.
TEST(NetDspComHandler, ALaterQueryHeardAfterTheFirstQueriesKeepsTheScheduledSlot) {
    const std::uint32_t start = 1000;
    VirtualDiscovery discovery(start);
    discovery.handler.Start(true);
    // The fifth query leaves 100..145 ticks after start, the sixth not before 200.
    ASSERT_TRUE(discovery.link->RunUntil(start + 146));
    const auto firsts = discovery.link->SentDatagrams();
    ASSERT_EQ(firsts.size(), 5u);
    const std::uint32_t fifth = firsts[4].at;
    discovery.link->Deliver(DiscoveryMessage(2, 0, 0, ""), fifth + 90);
    ASSERT_TRUE(discovery.link->RunUntil(start + 1000));
    const auto sent = discovery.link->SentDatagrams();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_GE(Gap(fifth, sent[5].at), 100);
    EXPECT_LE(Gap(fifth, sent[5].at), 149);
}

TEST(NetDspComHandler, AnnouncementsAndRemovalsReachTheTable) {
    const std::uint32_t start = 1000;
    VirtualDiscovery discovery(start);
    discovery.handler.Start(true);
    Bytes oversize = DiscoveryMessage(0, 0, 0x0A000066, "Too long");
    oversize.resize(273);

    struct Step {
        const char* what;
        Bytes datagram;
        std::vector<Seen> after;
    };
    const std::vector<Step> steps = {
        {"announced",
         DiscoveryMessage(0, 5, 0x0A000001, "Stage left"),
         {{"Stage left", 0x0A000001, 5}}},
        {"address 0 adds nothing",
         DiscoveryMessage(0, 5, 0, "Ghost"),
         {{"Stage left", 0x0A000001, 5}}},
        {"the same controller in other case refreshes",
         DiscoveryMessage(0, 6, 0x0A000001, "STAGE LEFT"),
         {{"Stage left", 0x0A000001, 6}}},
        {"the same name from a new address",
         DiscoveryMessage(0, 7, 0x0A000002, "Stage left"),
         {{"Stage left", 0x0A000001, 6}, {"Stage left", 0x0A000002, 7}}},
        {"a query with an address",
         DiscoveryMessage(3, 1, 0x0A000009, "Desk"),
         {{"Stage left", 0x0A000001, 6}, {"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}}},
        {"removal of an unknown address",
         DiscoveryMessage(1, 0, 0x0A000007, ""),
         {{"Stage left", 0x0A000001, 6}, {"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}}},
        {"removal",
         DiscoveryMessage(1, 0, 0x0A000001, ""),
         {{"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}}},
        {"unknown kind",
         DiscoveryMessage(4, 0, 0x0A000005, "Odd"),
         {{"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}}},
        {"third header word 2",
         DiscoveryMessage(0, 0, 0x0A000005, "Odd", {.third = 2}),
         {{"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}}},
        {"a datagram over 272 bytes is lost",
         oversize,
         {{"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}}},
        {"and the loop goes on",
         DiscoveryMessage(2, 0, 0x0A000004, "Next"),
         {{"Stage left", 0x0A000002, 7}, {"Desk", 0x0A000009, 1}, {"Next", 0x0A000004, 0}}},
    };
    std::uint32_t at = start;
    for (const Step& step : steps) {
        at += 50;
        discovery.link->Deliver(step.datagram, at);
        ASSERT_TRUE(discovery.link->RunUntil(at));
        EXPECT_EQ(Copy(discovery.table), step.after) << step.what;
    }
}

TEST(NetDspComHandler, ControllersNotHeardForThreeHundredSecondsAgeOut) {
    const std::uint32_t start = 1000;
    VirtualDiscovery discovery(start);
    discovery.handler.Start(true);
    discovery.link->Deliver(DiscoveryMessage(0, 0, 0x0A000001, "Quiet"), start + 10);
    discovery.link->Deliver(DiscoveryMessage(0, 0, 0x0A000002, "Chatty"), start + 10);
    discovery.link->Deliver(DiscoveryMessage(0, 0, 0x0A000002, "Chatty"), start + 20000);
    ASSERT_TRUE(discovery.link->RunUntil(start + 10 + 29999));
    EXPECT_EQ(Copy(discovery.table).size(), 2u);
    ASSERT_TRUE(discovery.link->RunUntil(start + 10 + 30000));
    EXPECT_EQ(Copy(discovery.table), (std::vector<Seen>{{"Chatty", 0x0A000002, 0}}));
}

TEST(NetDspComHandler, StopEndsTheReceiverClosesTheTableAndCannotBeUndone) {
    const std::uint32_t start = 1000;
    VirtualDiscovery discovery(start);
    discovery.handler.Start(true);
    discovery.link->Deliver(DiscoveryMessage(0, 0, 0x0A000001, "Stage left"), start + 1);
    ASSERT_TRUE(discovery.link->RunUntil(start + 1));
    ASSERT_EQ(Copy(discovery.table).size(), 1u);

    // The receiver waits in the socket when it is stopped; aborting the socket ends it.
    discovery.handler.Stop();
    EXPECT_TRUE(discovery.link->Aborted());
    EXPECT_TRUE(discovery.table.IsClosed());
    EXPECT_TRUE(Copy(discovery.table).empty());

    discovery.handler.Start(true);
    EXPECT_EQ(discovery.link->Opens(), 1);
    discovery.table.AddOrRefresh("Late", 0x0A000003, 0);
    EXPECT_TRUE(Copy(discovery.table).empty());
}

// The handler reads a clock that the test sets; its receiver waits in the link meanwhile.
struct SetClockDiscovery {
    explicit SetClockDiscovery(std::uint32_t start)
        : now(start), handler(link, table, [this] { return Now(); }) {}
    std::uint32_t Now() {
        const std::thread::id reader = waiter.load();
        if (reader != std::thread::id() && reader == std::this_thread::get_id()) {
            waiterReadTheClock = true;
        }
        return now.load();
    }

    std::atomic<std::uint32_t> now;
    std::atomic<std::thread::id> waiter{};
    std::atomic<bool> waiterReadTheClock{false};
    std::shared_ptr<VirtualDiscoveryLink> link = std::make_shared<VirtualDiscoveryLink>(0);
    DspTable table{[] { return 0u; }};
    NetDspComHandler handler;
};

TEST(NetDspComHandler, WaitTimeCountsDownFromOneHundredFiftyTicksOnce) {
    struct Case {
        std::uint32_t start;
        std::vector<std::pair<std::uint32_t, std::int32_t>> answers;
    };
    const std::vector<Case> cases = {
        {5000, {{5000, 150}, {5100, 50}, {5149, 1}, {5150, 0}, {5100, 0}}},
        // A clock that reads 0 at start counts from 1.
        {0, {{0, 150}, {149, 2}, {150, 1}, {151, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SetClockDiscovery discovery(c.start);
        for (const auto& [now, answer] : c.answers) {
            discovery.now = now;
            EXPECT_EQ(discovery.handler.GetWaitTime(), answer) << "at " << now;
        }
        // The first call started discovery.
        EXPECT_EQ(discovery.link->Opens(), 1);
    }
}

TEST(NetDspComHandler, WaitFirstAnswersSleepsOnceAndEndsTheWaitUnderSystemLock) {
    SetClockDiscovery discovery(5000);
    discovery.handler.Start(true);
    discovery.now = 5149;

    std::thread waiter([&discovery] {
        discovery.waiter = std::this_thread::get_id();
        discovery.handler.WaitFirstAnswers();
    });
    if (!qv::testing::waitUntil([&discovery] { return discovery.waiterReadTheClock.load(); })) {
        waiter.join();
        FAIL() << "the waiter never read the clock within 10 s";
    }
    // Taken once the waiter's look at the clock is done, and held until, its sleep of 1 tick
    // over, the waiter waits for it.
    SystemLock.Lock();
    EXPECT_TRUE(qv::testing::waitUntil([] { return SystemLock.Waiting() > 0; }))
        << "the waiter never came back for SystemLock within 10 s";
    EXPECT_EQ(discovery.handler.GetWaitTime(), 1) << "the wait ended without SystemLock";
    SystemLock.Unlock();
    waiter.join();

    EXPECT_EQ(discovery.handler.GetWaitTime(), 0) << "a second call would sleep again";
}

// A participant on port 8201 beside the handler, sharing the port as discovery does.
std::shared_ptr<qv::platform::IpSocket> Participant() {
    using qv::platform::IpSocket;
    auto opened = IpSocket::open(IpSocket::Kind::udp);
    if (!opened)
        return nullptr;
    std::shared_ptr<IpSocket> socket = std::move(opened).value();
    if (!socket->setReuseAddress() || !socket->setBroadcast() ||
        !socket->bind({0, DiscoveryDatagram::kPort})) {
        return nullptr;
    }
    return socket;
}

// The next datagram within a second, or nothing.
Bytes NextDatagram(qv::platform::IpSocket& socket) {
    Bytes bytes(DiscoveryDatagram::kMaxSize + 1);
    qv::platform::IpSocket::Address from;
    if (socket.wait(qv::platform::IpSocket::WaitFor::read, 1000) !=
        qv::platform::IpSocket::Ready::ready) {
        return {};
    }
    const auto io = socket.receiveFrom(bytes.data(), static_cast<std::int32_t>(bytes.size()), from);
    bytes.resize(io ? static_cast<std::size_t>(*io) : 0);
    return bytes;
}

TEST(DiscoveryOnLoopback, BroadcastsItsQueriesAndHearsBroadcastAnnouncements) {
    // Discovery broadcasts: never on a real network.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    const auto participant = Participant();
    ASSERT_TRUE(participant);
    DspTable table;
    NetDspComHandler handler(std::make_shared<LSocketDiscoveryLink>(), table);
    handler.Start(true);

    EXPECT_EQ(NextDatagram(*participant), DiscoveryMessage(3, 0, 0, ""));
    const Bytes announcement = DiscoveryMessage(0, 42, 0x7F000001, "Stage left");
    (void)participant->sendTo(announcement.data(), static_cast<std::int32_t>(announcement.size()),
                              {DiscoveryDatagram::kBroadcast, DiscoveryDatagram::kPort});
    qv::testing::waitUntil([&table] { return !Copy(table).empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(Copy(table), (std::vector<Seen>{{"Stage left", 0x7F000001, 42}}));

    // The receiver waits in the socket for up to a second; closing it ends the wait at once.
    const auto stopping = std::chrono::steady_clock::now();
    handler.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(500));
}

// Polls the table until it holds what is expected, for up to five seconds.
std::vector<Seen> SeenWithin(DspTable& table, const std::vector<Seen>& expected) {
    std::vector<Seen> seen;
    qv::testing::waitUntil(
        [&] {
            seen = Copy(table);
            return seen == expected;
        },
        std::chrono::seconds(5));
    return seen;
}

TEST(DiscoveryOnLoopback, FindsAFakeControllerByItsAnswerAndForgetsItWhenItLeaves) {
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    using qv::fake_controller::FakeController;
    // Started first, so its own announcement at start is gone before discovery listens: the
    // entry can only come from its answer to a query.
    FakeController::Config config;
    config.name = "Stage left";
    config.handshakePort = 0;
    config.info = 7;
    FakeController controller(config);
    const qv::Result<void> started = controller.start();
    ASSERT_TRUE(started.ok()) << started.error().text;
    DspTable table;
    NetDspComHandler handler(std::make_shared<LSocketDiscoveryLink>(), table);
    handler.Start(true);

    EXPECT_EQ(SeenWithin(table, {{"Stage left", 0x7F000001, 7}}),
              (std::vector<Seen>{{"Stage left", 0x7F000001, 7}}));
    EXPECT_TRUE(controller.waitFor([](const FakeController::Records& r) {
        return std::any_of(r.heard.begin(), r.heard.end(), [](const auto& heard) {
            return heard.message.kind == qv::fake_controller::DiscoveryMessage::firstQuery &&
                   heard.message.address == 0;
        });
    }));
    // Leaving, it announces its removal.
    controller.stop();
    EXPECT_EQ(SeenWithin(table, {}), std::vector<Seen>{});
    handler.Stop();
}

}  // namespace
}  // namespace hsdsp
