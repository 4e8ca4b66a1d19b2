// The typed archive over a loopback TCP connection, its bytes checked on the far end.
#include "controller/system/l_archive_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/l_socket.h"
#include "controller/system/system_lock.h"
#include "testing/controller/loopback_peer.h"
#include "testing/controller/socket_module_environment.h"

namespace hsdsp {
namespace {

using qv::platform::IpSocket;
using testing::kLoopback;
using testing::LoopbackListener;
using testing::ReadFor;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::MsSince;

void SendAll(IpSocket& peer, const Bytes& bytes) {
    const auto sent = peer.send(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ASSERT_TRUE(sent.ok());
    ASSERT_EQ(*sent, static_cast<std::int32_t>(bytes.size()));
}

// An archive on one 1460-byte block for both directions, as a connection uses it, attached
// to a socket connected to a loopback listener.
struct ArchiveConnection {
    LoopbackListener listener;
    LSocket socket;
    std::shared_ptr<IpSocket> peer;
    std::uint8_t block[1460] = {};
    LArchiveSocket archive;

    ArchiveConnection() {
        EXPECT_NE(socket.Open(LSocket::kTcp, 0), 0);
        EXPECT_NE(socket.Connect(kLoopback, listener.Port(), 300), 0);
        peer = listener.Accept(milliseconds(2000));
        EXPECT_TRUE(peer);
        archive.AttachReadBuffer(block, sizeof(block));
        archive.AttachWriteBuffer(block, sizeof(block));
        archive.Attach(socket);
    }
};

TEST(LArchiveSocket, ARequestLeavesAtOnceAndItsReplyIsReadNotTheRequest) {
    ArchiveConnection c;
    EXPECT_EQ(c.archive.GetTimeout(), 1500);
    c.archive.WriteCompactPair(19, 65536);
    c.archive.WriteText("cat");
    {
        // Held, so the timer tasks cannot be what sends the request.
        LMutexLock hold(SystemLock);
        c.archive.FlushRequest();
        EXPECT_EQ(ReadFor(*c.peer, 10, milliseconds(1000)),
                  (Bytes{19, 0xFF, 0x00, 0x01, 0x00, 0x00, 3, 'c', 'a', 't'}));
    }
    SendAll(*c.peer, {0xFE, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2A});
    EXPECT_EQ(c.archive.ReadCompact(), 256);
    EXPECT_EQ(c.archive.ReadInt32(), 42);
    EXPECT_FALSE(c.archive.IsError());
}

TEST(LArchiveSocket, AShortReadTimesOutAndKeepsWhatCame) {
    ArchiveConnection c;
    c.archive.SetTimeout(20);
    SendAll(*c.peer, {0x01, 0x02, 0x03});
    const auto start = Clock::now();
    EXPECT_EQ(c.archive.ReadInt32(), 0);
    EXPECT_GE(MsSince(start), 150);
    EXPECT_STREQ(c.archive.GetError().GetText().GetText(), "UnbufferedReadRaw: Timeout!");
    c.archive.GetError().Clear();
    SendAll(*c.peer, {0x04});
    EXPECT_EQ(c.archive.ReadInt32(), 0x01020304);
    EXPECT_FALSE(c.archive.IsError());
}

// A peer that accepts and never speaks costs one wait, not one per item read after it; what
// arrives later is still taken.
TEST(LArchiveSocket, OnceAReadTimedOutTheNextReadsOnlyTakeWhatHasArrived) {
    ArchiveConnection c;
    c.archive.SetTimeout(30);
    const auto start = Clock::now();
    std::int32_t peerNewest = 0;
    EXPECT_EQ(c.archive.ReadFormat(1, 0, peerNewest), 0);
    EXPECT_GE(MsSince(start), 250);
    EXPECT_LT(MsSince(start), 500) << "the second version read waited again";
    EXPECT_STREQ(c.archive.GetError().GetText().GetText(), "UnbufferedReadRaw: Timeout!");
    SendAll(*c.peer, {7});
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(c.archive.ReadUInt8(), 7);
}

// The reply wait holds for all the reads of a reply together: a peer that sends a byte every
// 60 ms cannot stretch it, although each byte comes well within the archive's time-out.
TEST(LArchiveSocket, AReplyWaitEndsTheReplyHoweverItTrickles) {
    ArchiveConnection c;
    c.archive.SetTimeout(100);
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
        const std::uint8_t byte = 0x11;
        for (int i = 0; i < 20 && !stop; ++i) {
            // The peer's pause is the behaviour under test.
            std::this_thread::sleep_for(milliseconds(60));
            if (!c.peer->send(&byte, 1).ok()) {
                break;
            }
        }
    });
    c.archive.StartReplyWait(30);
    const auto start = Clock::now();
    for (int i = 0; i < 5; ++i) {
        c.archive.ReadInt32();
    }
    EXPECT_LT(MsSince(start), 600);
    EXPECT_STREQ(c.archive.GetError().GetText().GetText(), "UnbufferedReadRaw: Timeout!");
    stop = true;
    trickler.join();
    // A new request ends the reply wait: the next reads get the time-out again.
    c.archive.GetError().Clear();
    c.archive.WriteUInt8(1);
    c.archive.FlushRequest();
    std::thread late([&] {
        // Late on purpose: past the reply wait, within the archive's time-out.
        std::this_thread::sleep_for(milliseconds(500));
        SendAll(*c.peer, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    });
    std::uint8_t rest[20] = {};
    c.archive.ReadBytes(rest, 20, 20);
    late.join();
    EXPECT_FALSE(c.archive.IsError()) << c.archive.GetError().GetText().GetText();
}

TEST(LArchiveSocket, TheSocketsFailureIsTheErrorThatStays) {
    ArchiveConnection c;
    c.archive.SetTimeout(10);
    c.peer->close();
    c.peer.reset();
    EXPECT_EQ(c.archive.ReadUInt8(), 0);
    EXPECT_STREQ(c.archive.GetError().GetText().GetText(), "Socket error: Connection shutdown!");
    EXPECT_EQ(c.archive.GetError().GetCode(), 0);
    EXPECT_EQ(c.archive.ReadUInt8(), 0);
    EXPECT_STREQ(c.archive.GetError().GetText().GetText(), "Socket error: Connection shutdown!");
}

TEST(LArchiveSocket, AttachingToAnotherSocketDropsWhatTheFirstLeftUnread) {
    ArchiveConnection c;
    SendAll(*c.peer, {1, 2, 3, 4, 5});
    EXPECT_EQ(c.archive.ReadUInt8(), 1);
    LoopbackListener listener;
    LSocket second;
    ASSERT_NE(second.Open(LSocket::kTcp, 0), 0);
    ASSERT_NE(second.Connect(kLoopback, listener.Port(), 300), 0);
    const std::shared_ptr<IpSocket> secondPeer = listener.Accept(milliseconds(2000));
    ASSERT_TRUE(secondPeer);
    c.archive.Attach(second);
    SendAll(*secondPeer, {9});
    EXPECT_EQ(c.archive.ReadUInt8(), 9);
    EXPECT_FALSE(c.archive.IsError());
}

// Before a request nothing that came earlier can be its reply: what the archive has already
// taken from the socket into its buffer is dropped with what still waits in the socket.
TEST(LArchiveSocket, DroppingPendingInputDropsWhatTheBufferHolds) {
    ArchiveConnection c;
    SendAll(*c.peer, {1, 2, 3, 4, 5, 6});
    // One read takes what has arrived, the two late bytes with it.
    EXPECT_EQ(c.archive.ReadInt32(), 0x01020304);
    c.archive.DiscardPendingInput();
    SendAll(*c.peer, {9});
    EXPECT_EQ(c.archive.ReadUInt8(), 9);
    EXPECT_FALSE(c.archive.IsError());
}

TEST(LArchiveSocket, AMessageWithoutReplyLeavesFromTheTimerTask) {
    ArchiveConnection c;
    c.archive.WriteInt32(-2);
    {
        LMutexLock hold(SystemLock);
        c.archive.FlushNoReply();
        EXPECT_TRUE(ReadFor(*c.peer, 4, milliseconds(100)).empty()) << "it went out at once";
    }
    EXPECT_EQ(ReadFor(*c.peer, 4, milliseconds(1000)), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST(LArchiveSocket, TheArchiveWritesOutAndClosesItsSocketAsItsLastUser) {
    LoopbackListener listener;
    std::shared_ptr<IpSocket> peer;
    {
        LArchiveSocket archive;
        std::uint8_t block[64];
        archive.AttachWriteBuffer(block, sizeof(block));
        {
            LSocket socket;
            ASSERT_NE(socket.Open(LSocket::kTcp, 0), 0);
            ASSERT_NE(socket.Connect(kLoopback, listener.Port(), 300), 0);
            archive.Attach(socket);
        }
        peer = listener.Accept(milliseconds(2000));
        ASSERT_TRUE(peer);
        archive.WriteUInt16(0xBEEF);
    }
    EXPECT_EQ(ReadFor(*peer, 3, milliseconds(2000)), (Bytes{0xBE, 0xEF}))
        << "two bytes, then the end of the stream";
}

}  // namespace
}  // namespace hsdsp
