// The socket facade and its implementation over loopback TCP.
#include "controller/system/l_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "controller/modules/lsockwin/l_sock_win.h"
#include "controller/modules/lsockwin/li_socket_vcpp.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/socket_status.h"
#include "controller/system/system_lock.h"
#include "testing/controller/loopback_peer.h"
#include "testing/controller/socket_module_environment.h"

namespace hsdsp {
namespace {

using qv::platform::IpSocket;
using testing::kLoopback;
using testing::LoopbackListener;
using testing::ReadFor;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::MsSince;

// Gives 3, 10, 17 and so on, modulo 256. As 7 is odd the values repeat only after 256 bytes, and
// 1460 is no multiple of 256, so a segment that is lost, doubled or out of place shows up in a
// comparison.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// A TCP facade connected to a loopback listener, and the listener's side of it.
struct Connection {
    // The order of the members matters: the listener is built first, so its port is known when the
    // constructor connects, and it is destroyed last.
    LoopbackListener listener;
    LSocket socket;
    std::shared_ptr<IpSocket> peer;

    Connection() {
        // The checks are EXPECT because an ASSERT returns from its function, which a constructor
        // does not allow. Connecting before accepting works on one thread: the system completes
        // the handshake for a listening socket and queues the connection.
        EXPECT_NE(socket.Open(LSocket::kTcp, 0), 0);
        EXPECT_NE(socket.Connect(kLoopback, listener.Port(), 300), 0);
        peer = listener.Accept(milliseconds(2000));
        EXPECT_TRUE(peer);
    }
};

TEST(LSocket, WithoutImplementationFailsEveryOperationAsInvalidSocket) {
    std::uint8_t buffer[16] = {};
    // Both start at 1 so that the zeros expected below prove that a failing GetPeer clears its
    // results.
    std::uint32_t address = 1;
    std::int32_t port = 1;
    const std::vector<std::pair<const char*, std::function<std::int32_t(LSocket&)>>> calls = {
        {"GetPeer", [&](LSocket& s) { return s.GetPeer(address, port); }},
        {"Bind", [](LSocket& s) { return s.Bind(kLoopback, 0); }},
        {"Connect", [](LSocket& s) { return s.Connect(kLoopback, 1, 0); }},
        {"Flush", [](LSocket& s) { return s.Flush(0); }},
        {"FlushLater", [](LSocket& s) { return s.FlushLater(); }},
        {"Shutdown", [](LSocket& s) { return s.Shutdown(kLTrue); }},
        {"Close", [](LSocket& s) { return s.Close(kLFalse); }},
        {"Abort", [](LSocket& s) { return s.Abort(0, kLTrue); }},
    };
    for (const auto& [name, call] : calls) {
        // A new facade for each call, so the status one operation leaves cannot pass for the next
        // one's.
        LSocket socket;
        EXPECT_EQ(call(socket), 0) << name;
        EXPECT_EQ(socket.GetStatus(), SocketStatus::kInvalidSocket) << name;
        EXPECT_STREQ(socket.GetStatusText().GetText(), "Socket error: Invalid socket!") << name;
    }
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(port, 0);
    // These answer a number of bytes, where 0 can be a proper result, so their failure is -1
    // instead of the 0 of the operations above.
    const std::vector<std::pair<const char*, std::function<std::int32_t(LSocket&)>>> counts = {
        {"Receive", [&](LSocket& s) { return s.Receive(buffer, 1, 16, 0, 0); }},
        {"ReceiveFrom",
         [&](LSocket& s) { return s.ReceiveFrom(buffer, 1, 16, 0, 0, address, port); }},
        {"Send", [&](LSocket& s) { return s.Send(buffer, 16, 0, 0); }},
        {"SendTo", [&](LSocket& s) { return s.SendTo(buffer, 16, 0, 0, kLoopback, 1); }},
    };
    for (const auto& [name, call] : counts) {
        LSocket socket;
        EXPECT_EQ(call(socket), -1) << name;
        EXPECT_EQ(socket.GetStatus(), SocketStatus::kInvalidSocket) << name;
    }
}

TEST(LSocket, OpenRefusesOptionsAndUnknownProtocolsAndHoldsNothingAfterwards) {
    const struct {
        std::int32_t protocol;
        std::int32_t options;
        std::int32_t status;
    } cases[] = {{6, 1, SocketStatus::kInvalidType}, {5, 0, SocketStatus::kInvalidProtocol}};
    for (const auto& c : cases) {
        LSocket socket;
        // A working socket comes first, so that the refused open is also shown to let go of it:
        // the Bind afterwards finds no implementation, although one was there before.
        ASSERT_NE(socket.Open(LSocket::kTcp, 0), 0);
        EXPECT_EQ(socket.Open(c.protocol, c.options), 0);
        EXPECT_EQ(socket.GetStatus(), c.status);
        EXPECT_EQ(socket.Bind(kLoopback, 0), 0);
        EXPECT_EQ(socket.GetStatus(), SocketStatus::kInvalidSocket);
    }
}

TEST(LSocket, ConnectToAClosedPortFailsAtOnce) {
    const std::int32_t port = testing::FreePort(IpSocket::Kind::tcp);
    LSocket socket;
    ASSERT_NE(socket.Open(LSocket::kTcp, 0), 0);
    const auto start = Clock::now();
    EXPECT_EQ(socket.Connect(kLoopback, port, 1000), 0);
    EXPECT_LT(MsSince(start), 2000) << "a refused connect waited for its time-out";
    EXPECT_EQ(socket.GetStatus(), SocketStatus::kGeneralError);
}

TEST(LSocket, ConnectGivesThePeerAndABoundSocketCannotBeRebound) {
    Connection c;
    std::uint32_t address = 0;
    std::int32_t port = 0;
    EXPECT_NE(c.socket.GetPeer(address, port), 0);
    EXPECT_EQ(address, kLoopback);
    EXPECT_EQ(port, c.listener.Port());
    // Connecting has already given the socket a local address, so a bind after it is refused.
    EXPECT_EQ(c.socket.Bind(kLoopback, 0), 0);
    EXPECT_EQ(c.socket.GetStatus(), SocketStatus::kGeneralError);
}

TEST(LSocket, SendKeepsTheTailOfTheLastSegmentUntilAPush) {
    Connection c;
    const std::vector<std::uint8_t> data = Pattern(3000);
    std::vector<std::uint8_t> first;
    {
        // Held, so that the 100 ms task cannot send the tail meanwhile.
        LMutexLock hold(SystemLock);
        // The answer counts the bytes taken, not those sent: 3000 is 2 x 1460 + 80, so 2920 bytes
        // go to the system while 80 wait in the socket's buffer and are counted as well.
        EXPECT_EQ(c.socket.Send(data.data(), 3000, 100, 0), 3000);
        first = ReadFor(*c.peer, 3000, milliseconds(30));
        ASSERT_EQ(first.size(), 2920u) << "two full segments go out, 80 bytes stay";
        // Taking nothing new while bytes wait.
        EXPECT_EQ(c.socket.Send(data.data(), 100, 100, LSocket::kOnlyWhenEmpty), 0);
    }
    // With the lock released, the 100 ms task may send the tail just before this flush does.
    // Either way the 80 bytes arrive once, so the test does not depend on which of them wins.
    EXPECT_NE(c.socket.Flush(0), 0);
    const std::vector<std::uint8_t> rest = ReadFor(*c.peer, 80, milliseconds(2000));
    ASSERT_EQ(rest.size(), 80u);
    std::vector<std::uint8_t> all = first;
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(all, data);
}

TEST(LSocket, LeftBytesGoOutFromTheTimerTasks) {
    Connection c;
    const std::vector<std::uint8_t> data = Pattern(10);
    // Nobody asks: the 100 ms task flushes.
    auto start = Clock::now();
    ASSERT_EQ(c.socket.Send(data.data(), 10, 100, 0), 10);
    EXPECT_EQ(ReadFor(*c.peer, 10, milliseconds(2000)), data);
    EXPECT_LT(MsSince(start), 1000);
    // A later flush goes out from the 10 ms task, well before the 100 ms one would.
    std::int64_t total = 0;
    // The mean is taken so that one late wake-up does not decide. A trial starts right after the
    // bytes of the one before have arrived; if they had to wait for the 100 ms task, that would be
    // just after its turn, and nearly every trial would cost close to 100 ms, far above the limit
    // of 35.
    constexpr int kTrials = 10;
    for (int i = 0; i < kTrials; ++i) {
        start = Clock::now();
        ASSERT_EQ(c.socket.Send(data.data(), 10, 100, LSocket::kFlushLater), 10);
        ASSERT_EQ(ReadFor(*c.peer, 10, milliseconds(2000)).size(), 10u);
        total += MsSince(start);
    }
    EXPECT_LT(total / kTrials, 35) << "later flushes wait for the 100 ms task";
}

TEST(LSocket, AttachedFacadesShareOneSocketUntilTheLastCloses) {
    Connection c;
    LSocket second;
    ASSERT_TRUE(second.Attach(c.socket));
    // An unforced close lets go of this facade's share only, so the second facade can still send.
    EXPECT_NE(c.socket.Close(kLFalse), 0);
    const std::vector<std::uint8_t> data = Pattern(5);
    EXPECT_EQ(second.Send(data.data(), 5, 100, LSocket::kPush), 5);
    EXPECT_EQ(ReadFor(*c.peer, 5, milliseconds(2000)), data);
    EXPECT_NE(second.Close(kLFalse), 0);
    std::uint8_t byte = 0;
    // The wait bounds the test should the end never come. A receive that then answers 0 bytes is
    // how TCP tells the end of the stream.
    ASSERT_EQ(c.peer->wait(IpSocket::WaitFor::read, 2000), IpSocket::Ready::ready);
    const auto end = c.peer->receive(&byte, 1, false);
    EXPECT_TRUE(end.ok() && *end == 0) << "the peer sees the end";
}

TEST(LSocket, ThePeersCloseEndsReceivingWithWhatCame) {
    Connection c;
    const std::vector<std::uint8_t> data = Pattern(6);
    const auto sent = c.peer->send(data.data(), 6);
    ASSERT_TRUE(sent.ok() && *sent == 6);
    c.peer->close();
    c.peer.reset();
    std::uint8_t buffer[16] = {};
    // At least 16 bytes are asked for and only 6 can come. The call still hands over those 6 and
    // tells of the end through the status; the next call, with nothing left to give, is the one
    // that answers -1.
    EXPECT_EQ(c.socket.Receive(buffer, 16, 16, 200, 0), 6);
    EXPECT_EQ(std::memcmp(buffer, data.data(), 6), 0);
    EXPECT_EQ(c.socket.GetStatus(), SocketStatus::kShutdown);
    EXPECT_EQ(c.socket.Receive(buffer, 1, 16, 200, 0), -1);
    EXPECT_STREQ(c.socket.GetStatusText().GetText(), "Socket error: Connection shutdown!");
}

TEST(LSocket, SendingAfterThePeerClosedFailsWithoutEndingTheProcess) {
    Connection c;
    c.peer->close();
    c.peer.reset();
    const std::vector<std::uint8_t> data = Pattern(1000);
    const auto start = Clock::now();
    // The first send usually succeeds, as the system takes the bytes before the peer's refusal has
    // come back, so the loop sends until a failure is seen. On POSIX systems a write to such a
    // connection raises SIGPIPE, which by default ends the process; the test reaching its end
    // shows that this does not happen.
    while (c.socket.GetStatus() != SocketStatus::kGeneralError && MsSince(start) < 3000) {
        c.socket.Send(data.data(), 1000, 10, LSocket::kPush);
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(c.socket.GetStatus(), SocketStatus::kGeneralError);
}

// A forced close through a second facade, as another thread of the program would do it.
void CloseFromAnotherFacade(LSocket& socket) {
    LSocket other;
    ASSERT_TRUE(other.Attach(socket));
    const auto closing = Clock::now();
    // The forced close ends the socket for the other facade too, and it must not wait until the
    // call blocked there has run out its time.
    EXPECT_NE(other.Close(kLTrue), 0);
    EXPECT_LT(MsSince(closing), 1000);
}

// The receive holds the implementation while it waits, so letting the facade go does not end
// the socket: the abort by the facade's only user must, unforced as well.
TEST(LSocket, ACloseOrAnAbortWakesAThreadBlockedInAReceive) {
    const struct {
        const char* what;
        std::function<void(LSocket&)> end;
        // The facade's status afterwards, where it still holds the implementation.
        std::optional<std::int32_t> status;
    } cases[] = {
        {"forced close through a second facade", &CloseFromAnotherFacade,
         SocketStatus::kNotConnected},
        {"abort by its only user", [](LSocket& s) { EXPECT_NE(s.Abort(0, kLFalse), 0); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection;
        std::atomic<std::int64_t> returnedAfter{-1};
        // A plain integer is enough, as it is read only after the join, which orders the thread's
        // write before the read.
        std::int32_t answer = 0;
        const auto start = Clock::now();
        std::thread receiver([&] {
            std::uint8_t buffer[16];
            answer = connection.socket.Receive(buffer, 1, 16, 1000, 0);
            returnedAfter = MsSince(start);
        });
        // Gives the receiver time to get into its wait, so that the end comes while it is blocked.
        // These 200 ms are part of the 1500 ms allowed below.
        std::this_thread::sleep_for(milliseconds(200));
        c.end(connection.socket);
        receiver.join();
        EXPECT_EQ(answer, -1);
        EXPECT_LT(returnedAfter.load(), 1500) << "the receive waited for its time-out";
        if (c.status) {
            EXPECT_EQ(connection.socket.GetStatus(), *c.status);
        }
    }
}

TEST(LSocket, ACloseWakesAThreadBlockedInASend) {
    Connection c;
    // The time of the last send that took bytes. When it stops moving while the thread has not
    // ended, the sender is blocked.
    std::atomic<std::int64_t> lastReturnMs{0};
    std::atomic<std::int64_t> endedMs{-1};
    std::int32_t answer = 0;
    const auto start = Clock::now();
    std::thread sender([&] {
        const std::vector<std::uint8_t> chunk = Pattern(64 * 1024);
        // The peer reads nothing, so the system's buffers fill and a send must wait.
        while ((answer = c.socket.Send(chunk.data(), 64 * 1024, 1000, 0)) > 0)
            lastReturnMs = MsSince(start);
        endedMs = MsSince(start);
    });
    // No send returning for 300 ms is taken as blocked; the 10 s limit keeps the test from hanging
    // if the buffers never fill.
    while (MsSince(start) - lastReturnMs.load() < 300 && MsSince(start) < 10000)
        std::this_thread::sleep_for(milliseconds(20));
    ASSERT_EQ(endedMs.load(), -1) << "the sender stopped before it blocked";
    CloseFromAnotherFacade(c.socket);
    sender.join();
    EXPECT_LE(answer, 0);
    // Counted from the last successful send, so the 300 ms of watching above are included in the
    // 2000.
    EXPECT_LT(endedMs.load() - lastReturnMs.load(), 2000) << "the send waited for its time-out";
}

TEST(LSocket, ClosingASocketMovesTheLaterOnesDownAndTheyAreStillServed) {
    const std::int32_t before = LSockWin::RegistryCount();
    Connection a;
    Connection b;
    Connection d;
    ASSERT_EQ(LSockWin::RegistryCount(), before + 3);
    // The three sockets take the slots before, before + 1 and before + 2. Closing the middle one
    // must bring the entry of d from before + 2 down to before + 1.
    const LiSocketVCpp* third = LSockWin::RegistryEntry(before + 2);
    EXPECT_NE(b.socket.Close(kLFalse), 0);
    EXPECT_EQ(LSockWin::RegistryCount(), before + 2);
    EXPECT_EQ(LSockWin::RegistryEntry(before + 1), third);
    const std::vector<std::uint8_t> data = Pattern(20);
    // 20 bytes are less than a segment and no push is asked for, so they stay buffered until a
    // timer task finds the socket in its new slot and flushes it.
    ASSERT_EQ(d.socket.Send(data.data(), 20, 100, 0), 20);
    EXPECT_EQ(ReadFor(*d.peer, 20, milliseconds(2000)), data);
}

}  // namespace
}  // namespace hsdsp
