// The fake controller over loopback, driven by a raw client that speaks bytes.
#include "tools/fake_controller/fake_controller.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/broadcast_port.h"
#include "platform/tcp_stream.h"
#include "testing/platform/require_only_loopback.h"

namespace fc = qv::fake_controller;
using Bytes = std::vector<std::uint8_t>;
using Outcome = fc::RecordedRequest::Outcome;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// A client that sends and expects bytes, nothing more.
class RawClient {
  public:
    // A constructor cannot use ASSERT, which returns from its function. A failed connect therefore
    // marks the test as failed and leaves stream_ empty; read then answers no bytes and
    // closedByPeer answers false.
    explicit RawClient(std::uint16_t port, std::uint32_t address = kLoopback) {
        auto connected = qv::platform::TcpStream::connect(address, port);
        EXPECT_TRUE(connected.ok()) << connected.error().text;
        if (connected)
            stream_ = std::move(connected).value();
    }
    // A failed ASSERT leaves only this helper; the test body goes on after it.
    void send(const Bytes& bytes) { ASSERT_TRUE(stream_ && stream_->sendAll(bytes).ok()); }
    // Exactly count bytes, or fewer when the connection closes or nothing comes for 5 s.
    Bytes read(std::size_t count) {
        Bytes got;
        // One receive may bring part of the bytes, so each pass asks for just what is still
        // missing and leaves the next reply in the stream. The 5 s start again with each chunk.
        while (stream_ && got.size() < count) {
            Bytes chunk(count - got.size());
            const auto r = stream_->receive(chunk, 5s);
            if (r.status != qv::platform::TcpStream::Received::Status::data)
                break;
            got.insert(got.end(), chunk.begin(), chunk.begin() + static_cast<long>(r.count));
        }
        return got;
    }
    // A byte that arrives instead of the close gives false as well, so read the replies to their
    // end before asking.
    bool closedByPeer() {
        Bytes one(1);
        return stream_ && stream_->receive(one, 5s).status ==
                              qv::platform::TcpStream::Received::Status::closed;
    }
    void close() { stream_.reset(); }

  private:
    std::optional<qv::platform::TcpStream> stream_;
};

// Port 0 lets the system pick a free handshake port, and without discovery no test broadcasts by
// accident. The discovery test turns it back on and recognises its fake's datagrams by this name.
fc::FakeController::Config loopbackOnly() {
    fc::FakeController::Config config;
    config.name = "Stage left";
    config.handshakePort = 0;
    config.discovery = false;
    return config;
}

// The compact form for the values a port can have: one byte up to 253, otherwise 0xFE and two
// bytes, high byte first. 8204 is 0x200C and becomes FE 20 0C. Tests that read 3 bytes for the
// port count on one above 253.
Bytes compactPort(std::uint16_t port) {
    return port <= 253
               ? Bytes{static_cast<std::uint8_t>(port)}
               : Bytes{0xFE, static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port)};
}

class FakeControllerTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a fake that
    // did not start.
    void SetUp() override {
        const qv::Result<void> started = fake.start();
        ASSERT_TRUE(started.ok()) << started.error().text;
    }
    // A command connection, as a client has it after the handshake.
    RawClient connect() { return RawClient(fake.commandPort()); }

    // gtest builds a new fixture for each test, so records, injected replies and connection
    // numbers start afresh.
    fc::FakeController fake{loopbackOnly()};
};

// Command code 1, timeout 100, then the text with its length 4 in front.
const Bytes kExeRoot = {1, 100, 4, 'R', 'O', 'O', 'T'};

}  // namespace

// Takes the whole path of a client: versions both ways, the command port, then a command on a
// second connection. The handshake connection is let go once the second one is up.
TEST_F(FakeControllerTest, HandshakeThenOneCommandRoundTrip) {
    RawClient first(fake.handshakePort());
    EXPECT_EQ(first.read(2), (Bytes{1, 0}));  // the controller's newest and oldest versions
    first.send({1, 0});
    EXPECT_EQ(first.read(3), compactPort(fake.commandPort()));
    RawClient command = connect();
    first.close();
    command.send(kExeRoot);
    // A single 0 is the complete reply to a command that succeeds and has no results.
    EXPECT_EQ(command.read(1), Bytes{0});

    // The fake notices the close in its own time, so the record is examined after it says so.
    ASSERT_TRUE(fake.waitFor(
        [](const auto& r) { return r.handshakes.size() == 1 && r.handshakes[0].closedByClient; }));
    const fc::FakeController::Records records = fake.records();
    EXPECT_EQ(records.handshakes[0].received, (Bytes{1, 0}));
    EXPECT_EQ(records.handshakes[0].clientVersions, std::pair(1, 0));
    EXPECT_EQ(records.handshakes[0].peer, kLoopback);
    ASSERT_EQ(records.requests.size(), 1u);
    const fc::RecordedRequest& r = records.requests[0];
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.integer("timeout"), 100);
    EXPECT_EQ(r.text("command_line"), "ROOT");
    // raw starts with the command code, not with the first field.
    EXPECT_EQ(r.raw, kExeRoot);
    EXPECT_EQ(r.connection, 1u);
    EXPECT_EQ(fake.withState([](fc::ControllerState& s) { return s.commandLines; }),
              std::vector<std::string>{"ROOT"});
}

// The command line takes the records while handshakes are still being served.
TEST_F(FakeControllerTest, RecordsTakenDuringAHandshakeLeaveItServing) {
    RawClient early(fake.handshakePort());
    EXPECT_EQ(early.read(2), (Bytes{1, 0}));
    // Takes away early's record while its handshake still waits for the client's versions. early
    // must get its port all the same.
    EXPECT_EQ(fake.takeRecords().handshakes.size(), 1u);
    RawClient later(fake.handshakePort());
    EXPECT_EQ(later.read(2), (Bytes{1, 0}));
    early.send({1, 0});
    EXPECT_EQ(early.read(3), compactPort(fake.commandPort()));
    early.close();
    later.send({1, 0});
    EXPECT_EQ(later.read(3), compactPort(fake.commandPort()));
    later.close();

    // One handshake, not two: early's record went with the take, and the end of its handshake must
    // not add another. What remains belongs to later.
    ASSERT_TRUE(fake.waitFor(
        [](const auto& r) { return r.handshakes.size() == 1 && r.handshakes[0].closedByClient; }));
    const fc::FakeController::Records records = fake.records();
    EXPECT_EQ(records.handshakes[0].received, (Bytes{1, 0}));
    EXPECT_EQ(records.handshakes[0].clientVersions, std::pair(1, 0));
}

TEST_F(FakeControllerTest, HandshakeSaysWhatItIsTold) {
    // The first two settings go out as the versions, the third replaces the announced port.
    // Numbers beyond two bytes take 0xFF and four bytes, high byte first: -1 is five times FF, and
    // 70000, which is 0x11170, becomes FF 00 01 11 70.
    const struct {
        const char* what;
        fc::FakeController::HandshakeSettings settings;
        Bytes versions;
        Bytes port;  // empty: the real command port
    } cases[] = {
        {"newer versions", {2, 2, std::nullopt}, {2, 2}, {}},
        {"older versions",
         {-1, -1, std::nullopt},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {}},
        {"port 0", {1, 0, 0}, {1, 0}, {0}},
        {"port beyond 65535", {1, 0, 70000}, {1, 0}, {0xFF, 0x00, 0x01, 0x11, 0x70}},
    };
    for (const auto& c : cases) {
        // Must come before the connect, because the fake speaks first and sends its versions
        // unasked.
        fake.setHandshake(c.settings);
        RawClient client(fake.handshakePort());
        EXPECT_EQ(client.read(c.versions.size()), c.versions) << c.what;
        client.send({1, 0});
        const Bytes port = c.port.empty() ? compactPort(fake.commandPort()) : c.port;
        EXPECT_EQ(client.read(port.size()), port) << c.what;
    }
    // A client that refuses the versions closes without sending its own.
    fake.setHandshake({2, 2, std::nullopt});
    RawClient refusing(fake.handshakePort());
    refusing.read(2);
    refusing.close();
    // The four clients of the loop come first, so the refusing one is the fifth handshake, at
    // index 4.
    ASSERT_TRUE(fake.waitFor(
        [](const auto& r) { return r.handshakes.size() == 5 && r.handshakes[4].closedByClient; }));
    EXPECT_FALSE(fake.records().handshakes[4].clientVersions);
}

// The hostile handshake: every number in its five-byte form, each byte alone after the gap.
TEST_F(FakeControllerTest, HandshakeTricklesItsWideNumbersAByteAtATime) {
    fc::FakeController::HandshakeSettings settings;
    // 300 is 0x012C and would fit in FE 01 2C; the wide form makes it FF 00 00 01 2C.
    settings.commandPort = 300;
    settings.trickle = 100ms;
    settings.wideCompacts = true;
    fake.setHandshake(settings);
    RawClient client(fake.handshakePort());
    const auto start = std::chrono::steady_clock::now();
    // Reading one byte alone shows that the gap also comes before the first byte. The versions 1
    // and 0 take ten bytes in wide form, hence the nine read next.
    EXPECT_EQ(client.read(1), Bytes{0xFF});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(client.read(9), (Bytes{0, 0, 0, 1, 0xFF, 0, 0, 0, 0}));
    // Ten bytes, each after its own gap.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
    client.send({1, 0});
    EXPECT_EQ(client.read(5), (Bytes{0xFF, 0, 0, 0x01, 0x2C}));
}

// Input a client never asked for: bytes after a reply, and a reply without end.
TEST_F(FakeControllerTest, TrailingBytesAndEndlessRepliesFollowTheirRequest) {
    // Both are set up before the first request and are used up one after the other: the first
    // reply gets the three extra bytes, the second request gets the endless reply.
    fake.trailNextReply({7, 7, 7});
    fake.streamNextReply({0, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF});
    RawClient client = connect();
    client.send(kExeRoot);
    EXPECT_EQ(client.read(4), (Bytes{0, 7, 7, 7}));
    // The count may lag behind the bytes that the client has already read, so wait for it.
    ASSERT_TRUE(fake.waitFor([](const auto& r) { return r.trailingBytesSent == 3; }));
    client.send(kExeRoot);
    EXPECT_EQ(client.read(6), (Bytes{0, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}));
    // After the six given bytes the reply goes on with zeros; a mebibyte of them is taken as proof
    // enough.
    EXPECT_EQ(client.read(1 << 20), Bytes(1 << 20, 0));
    // It ends when the client lets go.
    client.close();
    ASSERT_TRUE(fake.waitFor([](const auto& r) { return r.openConnections == 0; }));
    EXPECT_EQ(fake.records().requests.at(1).outcome, Outcome::rawReply);
}

TEST_F(FakeControllerTest, InjectedErrorReplacesTheOutcomeOfTheNextRequestOnly) {
    fake.failNext({2, 7, "Busy"});
    RawClient client = connect();
    client.send(kExeRoot);
    // The error object is the whole reply: its two numbers, then the text behind its length 4.
    EXPECT_EQ(client.read(7), (Bytes{2, 7, 4, 'B', 'u', 's', 'y'}));
    client.send(kExeRoot);
    EXPECT_EQ(client.read(1), Bytes{0});
    const auto records = fake.records();
    ASSERT_EQ(records.requests.size(), 2u);
    EXPECT_EQ(records.requests[0].outcome, Outcome::failed);
    EXPECT_EQ(records.requests[0].reply, (fc::ControllerError{2, 7, "Busy"}));
    EXPECT_EQ(records.requests[1].outcome, Outcome::answered);
    // Two requests but one stored command line: the failed request left the state as it was.
    EXPECT_EQ(fake.withState([](fc::ControllerState& s) { return s.commandLines.size(); }), 1u);
}

TEST_F(FakeControllerTest, DropClosesTheConnectionAfterThatManyRequests) {
    // The first request is answered; the second is read and recorded, but the connection closes
    // without a reply.
    fake.dropAfter(1);
    RawClient client = connect();
    client.send(kExeRoot);
    EXPECT_EQ(client.read(1), Bytes{0});
    client.send(kExeRoot);
    EXPECT_TRUE(client.closedByPeer());
    ASSERT_TRUE(fake.waitFor([](const auto& r) { return r.openConnections == 0; }));

    // Shows that the fake goes on accepting after a drop. Connection numbers keep counting, so
    // this one is 2.
    RawClient again = connect();
    again.send(kExeRoot);
    EXPECT_EQ(again.read(1), Bytes{0});
    const auto records = fake.records();
    ASSERT_EQ(records.requests.size(), 3u);
    EXPECT_EQ(records.requests[1].outcome, Outcome::dropped);
    // The request was read to its end before the close, so its bytes are all there.
    EXPECT_EQ(records.requests[1].raw, kExeRoot);
    EXPECT_EQ(records.requests[2].connection, 2u);
}

TEST_F(FakeControllerTest, RawRepliesAndMalformedRequests) {
    fake.replyNextWith({0, 0xFF, 0xFF});  // 65535 entries announced, none sent
    RawClient client = connect();
    client.send({103, 1});
    EXPECT_EQ(client.read(3), (Bytes{0, 0xFF, 0xFF}));
    // The last two bytes held back: they come only after the gap, before the next reply.
    fake.replyNextWith({0, 0, 16, 0x07, 0x07}, 2, 300ms);
    client.send({103, 1});
    // A reply of 16 entries: 0 for success and the count in two bytes. The entries themselves, one
    // bit each, are the two bytes held back.
    EXPECT_EQ(client.read(3), (Bytes{0, 0, 16}));
    const auto held = std::chrono::steady_clock::now();
    // Sent during the gap on purpose. Its reply, the single 0, must wait behind the held bytes, or
    // the client would take it for part of the entries.
    client.send(kExeRoot);
    EXPECT_EQ(client.read(3), (Bytes{0x07, 0x07, 0}));
    // Less than the 300 ms asked for, because held is read after the first three bytes arrived,
    // when the gap is already running.
    EXPECT_GE(std::chrono::steady_clock::now() - held, 250ms);
    // A request the fake cannot read puts the stream out of step: it closes the connection.
    client.send({25, 0, 64});
    // Code 25 takes a range within 0..63, so 64 ends the decoding. The fake closes without waiting
    // for the values, which were not sent.
    EXPECT_TRUE(client.closedByPeer());
    const auto records = fake.records();
    // Two raw replies, the command sent in the gap, and the malformed request, which is recorded
    // although it got no reply.
    ASSERT_EQ(records.requests.size(), 4u);
    EXPECT_EQ(records.requests[0].outcome, Outcome::rawReply);
    EXPECT_EQ(records.requests[1].outcome, Outcome::rawReply);
    EXPECT_EQ(records.requests[3].outcome, Outcome::malformed);
    EXPECT_EQ(records.requests[3].problem, "range 0..64 outside 0..63");
}

TEST_F(FakeControllerTest, StopEndsOpenConnections) {
    RawClient client = connect();
    client.send(kExeRoot);
    EXPECT_EQ(client.read(1), Bytes{0});
    // The client stays connected and idle, so the time limit catches a stop that waits for clients
    // to leave by themselves.
    const auto before = std::chrono::steady_clock::now();
    fake.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_TRUE(client.closedByPeer());
}

// Client tests run one fake per loopback address, all on the controllers' port 8204, and start
// them again while connections that the fakes closed linger in TIME_WAIT.
TEST(FakeControllerPorts, ShareTheHandshakePortAcrossAddressesAndRestart) {
    // The second round binds the same addresses and port again. On Linux a bind fails while old
    // connections of that port are in TIME_WAIT, unless the listening socket allows address reuse.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<fc::FakeController>> fakes;
        for (std::uint32_t address : {0x7F000901u, 0x7F000902u}) {
            fc::FakeController::Config config = loopbackOnly();
            config.address = address;
            config.handshakePort = 8204;
            fakes.push_back(std::make_unique<fc::FakeController>(config));
            const qv::Result<void> started = fakes.back()->start();
            ASSERT_TRUE(started.ok()) << "round " << round << ": " << started.error().text;
            RawClient client(8204, address);
            // Reading the versions proves that the fake has accepted the connection, so stop has
            // one to close.
            EXPECT_EQ(client.read(2), (Bytes{1, 0})) << "round " << round;
            fakes.back()->stop();  // closes first, leaving its side in TIME_WAIT
            EXPECT_TRUE(client.closedByPeer());
        }
    }
}

// Broadcasts: this test runs only where nothing but lo is up.
TEST(FakeControllerDiscovery, AnswersQueriesWithAnnouncements) {
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    // Bound before the fake starts, because the fake announces itself on starting and that
    // datagram would otherwise be missed.
    auto port = qv::platform::BroadcastPort::bind(8201);
    ASSERT_TRUE(port.ok()) << port.error().text;
    fc::FakeController::Config config = loopbackOnly();
    config.discovery = true;
    config.info = 5;
    fc::FakeController fake(config);
    const qv::Result<void> serving = fake.start();
    ASSERT_TRUE(serving.ok()) << serving.error().text;

    // Waits for the next datagram of the fake of this kind, skipping everyone else's.
    const auto next = [&](std::uint32_t kind) -> std::optional<fc::DiscoveryMessage> {
        const auto until = std::chrono::steady_clock::now() + 5s;
        // The 5 s cover the whole wait, however many other datagrams arrive; the short receive
        // lets the loop check the time when none do.
        while (std::chrono::steady_clock::now() < until) {
            const auto datagram = port->receive(100ms);
            if (!datagram)
                continue;
            const auto m = fc::DiscoveryMessage::decode(datagram->bytes);
            // The name alone is not enough, since the fake's announcements and its removal carry
            // the same one.
            if (m && m->name == "Stage left" && m->kind == kind)
                return m;
        }
        return std::nullopt;
    };
    const auto started = next(fc::DiscoveryMessage::announcement);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->address, kLoopback);
    EXPECT_EQ(started->info, 5u);

    // A first query, built by hand: type 2, version 1, payload 48, kind 3, the rest zero.
    Bytes query(64, 0);
    // The numbers are 32-bit words, high byte first, and so small that just the last byte of each
    // is set: offsets 3, 7, 15 and 19. With a payload of 48, 16 of the 64 bytes are header.
    for (const auto& [at, value] :
         {std::pair(3, 2), std::pair(7, 1), std::pair(15, 48), std::pair(19, 3)})
        query[at] = static_cast<std::uint8_t>(value);
    ASSERT_TRUE(port->sendTo(query, 0xFFFFFFFF, 8201).ok());
    const auto answer = next(fc::DiscoveryMessage::announcement);
    ASSERT_TRUE(answer);
    // The answer must equal the announcement made at the start in all that the comparison covers,
    // not just in name and kind.
    EXPECT_EQ(answer, started);
    // Looks through all that was heard, as the query need not be the first datagram there.
    EXPECT_TRUE(fake.waitFor([](const auto& r) {
        for (const auto& h : r.heard)
            if (h.message.kind == fc::DiscoveryMessage::firstQuery)
                return true;
        return false;
    }));

    // Stopped while port is still bound, because the removal goes out as the fake stops.
    fake.stop();
    const auto removal = next(fc::DiscoveryMessage::removal);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->address, kLoopback);
}
