// UDP through the socket facade, between loopback sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "controller/system/l_socket.h"
#include "controller/system/socket_status.h"
#include "testing/controller/loopback_peer.h"
#include "testing/controller/socket_module_environment.h"
#include "testing/platform/require_only_loopback.h"

namespace hsdsp {
namespace {

using qv::platform::IpSocket;
using testing::kLoopback;
using Clock = std::chrono::steady_clock;
using testing::MsSince;

// A facade bound to a loopback port, and a plain socket that sends to it.
struct UdpPair {
    LSocket socket;
    std::int32_t port = testing::FreePort(IpSocket::Kind::udp);
    // Must stay declared before sender: members are initialised in this order, and BoundUdp writes
    // the port here. The other way round, the 0 would overwrite it.
    std::int32_t senderPort = 0;
    std::shared_ptr<IpSocket> sender = testing::BoundUdp(senderPort);

    UdpPair() {
        // Open and Bind answer nonzero on success. A constructor cannot use the ASSERT macros, as
        // they return from the function, so a failure here is reported and the test runs on.
        EXPECT_NE(socket.Open(LSocket::kUdp, 0), 0);
        EXPECT_NE(socket.Bind(kLoopback, port), 0);
    }
    void SendDatagram(std::size_t size) {
        // Every byte holds the size, modulo 256, so a receiver can tell from the content which
        // datagram it got: one of 20 bytes is filled with 20.
        const std::vector<std::uint8_t> bytes(size, static_cast<std::uint8_t>(size));
        const auto sent = sender->sendTo(bytes.data(), static_cast<std::int32_t>(size),
                                         {kLoopback, static_cast<std::uint16_t>(port)});
        EXPECT_TRUE(sent.ok() && *sent == static_cast<std::int32_t>(size));
    }
};

TEST(LSocketUdp, ADatagramShorterThanTheMinimumIsDroppedAndTheWaitGoesOn) {
    UdpPair p;
    p.SendDatagram(10);
    std::uint8_t buffer[64];
    std::uint32_t address = 0;
    std::int32_t port = 0;
    const auto start = Clock::now();
    // The 10 byte datagram is already waiting but is below the minimum of 16. If it ended the
    // wait, the call would return early; instead the full timeout must pass. A timeout of 30 lasts
    // at least 250 ms, so its unit is not the millisecond.
    EXPECT_EQ(p.socket.ReceiveFrom(buffer, 16, 64, 30, 0, address, port), 0);
    EXPECT_GE(MsSince(start), 250);
    EXPECT_EQ(p.socket.GetStatus(), SocketStatus::kTimeout);
    p.SendDatagram(10);
    p.SendDatagram(20);
    // One call drops the 10 byte datagram and goes on to the one of 20. Address and port must be
    // those of the sender.
    EXPECT_EQ(p.socket.ReceiveFrom(buffer, 16, 64, 100, 0, address, port), 20);
    EXPECT_EQ(buffer[0], 20);
    EXPECT_EQ(address, kLoopback);
    EXPECT_EQ(port, p.senderPort);
}

// With nothing queued and a minimum of 0, the call answers 0 without using its timeout of 500.
TEST(LSocketUdp, AMinimumOfZeroOnlyLooks) {
    UdpPair p;
    std::uint8_t buffer[64];
    const auto start = Clock::now();
    EXPECT_EQ(p.socket.Receive(buffer, 0, 64, 500, 0), 0);
    EXPECT_LT(MsSince(start), 100);
}

TEST(LSocketUdp, AnOversizeDatagramFailsAndIsGone) {
    UdpPair p;
    p.SendDatagram(2000);
    p.SendDatagram(30);
    std::uint8_t buffer[100];
    // 2000 bytes do not fit into 100, so the call fails instead of giving a cut datagram. The next
    // call gets the 30 byte one, which shows that the failed one was taken off the queue.
    EXPECT_EQ(p.socket.Receive(buffer, 1, 100, 100, 0), -1);
    EXPECT_EQ(p.socket.GetStatus(), SocketStatus::kGeneralError);
    EXPECT_EQ(p.socket.Receive(buffer, 1, 100, 100, 0), 30);
    EXPECT_EQ(buffer[29], 30);
}

TEST(LSocketUdp, SendToTakesOnlyTheOptionsWithoutEffect) {
    UdpPair p;
    std::int32_t targetPort = 0;
    const std::shared_ptr<IpSocket> target = testing::BoundUdp(targetPort);
    const char text[] = "datagram";
    // The length 8 leaves out the terminating zero. The option 0x2000 is accepted and the datagram
    // still goes out, whereas kPush makes the call fail with kNotSupported.
    EXPECT_EQ(p.socket.SendTo(text, 8, 100, 0x2000, kLoopback, targetPort), 8);
    EXPECT_EQ(testing::ReadFor(*target, 8, std::chrono::milliseconds(1000)).size(), 8u);
    EXPECT_EQ(p.socket.SendTo(text, 8, 100, LSocket::kPush, kLoopback, targetPort), -1);
    EXPECT_EQ(p.socket.GetStatus(), SocketStatus::kNotSupported);
    // A UDP socket is never connected: Send has no peer.
    EXPECT_EQ(p.socket.Send(text, 8, 100, 0), -1);
    EXPECT_EQ(p.socket.GetStatus(), SocketStatus::kNotConnected);
}

TEST(LSocketUdp, ABroadcastReachesASocketBoundToAnyAddress) {
    // Broadcasts stay on this machine only inside a private network namespace.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    const std::int32_t port = testing::FreePort(IpSocket::Kind::udp);
    LSocket listener;
    LSocket sender;
    ASSERT_NE(listener.Open(LSocket::kUdp, 0), 0);
    // Address 0 binds to any local address.
    ASSERT_NE(listener.Bind(0, port), 0);
    ASSERT_NE(sender.Open(LSocket::kUdp, 0), 0);
    const char text[] = "anyone there?";
    // 0xFFFFFFFF is the broadcast address 255.255.255.255. The 13 characters go without their
    // zero, so the text comparison below relies on got being zeroed beforehand.
    EXPECT_EQ(sender.SendTo(text, 13, 100, 0, 0xFFFFFFFF, port), 13);
    char got[32] = {};
    std::uint32_t from = 0;
    std::int32_t fromPort = 0;
    EXPECT_EQ(listener.ReceiveFrom(got, 1, 32, 100, 0, from, fromPort), 13);
    EXPECT_STREQ(got, text);
}

}  // namespace
}  // namespace hsdsp
