// The implementation's own operations, called under SystemLock as the facade calls them.
#include "controller/modules/lsockwin/li_socket_vcpp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controller/modules/lsockwin/l_sock_win.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/l_socket.h"
#include "controller/system/sleep.h"
#include "controller/system/socket_status.h"
#include "controller/system/system_lock.h"
#include "platform/message_box.h"
#include "testing/controller/loopback_peer.h"
#include "testing/platform/wait_until.h"

namespace hsdsp {
namespace {

using qv::platform::IpSocket;
using std::chrono::milliseconds;
using testing::kLoopback;
using testing::LoopbackListener;

// The cast is unchecked. It holds because the sockets passed here were made by
// LiSocketVCpp::Create.
LiSocketVCpp& Implementation(const AMem<LiSocketBase>& socket) {
    return *static_cast<LiSocketVCpp*>(socket.GetData());
}

// A connected implementation and the listener's side of it.
struct Connected {
    LoopbackListener listener;
    AMem<LiSocketBase> socket = LiSocketVCpp::Create(true);
    std::shared_ptr<IpSocket> peer;

    Connected() {
        // The implementation is called directly here, so the lock that the facade would hold has
        // to be taken by the test.
        LMutexLock hold(SystemLock);
        EXPECT_NE(socket->Connect(kLoopback, listener.Port(), 300), 0);
        peer = listener.Accept(milliseconds(2000));
        EXPECT_TRUE(peer);
    }
};

TEST(LiSocketVCpp, UnsupportedOperationsReportTheirLineAndStatus) {
    std::vector<std::string> reports;
    qv::platform::setMessageBoxResponder([&](const char* text, const char*, auto) {
        reports.emplace_back(text);
        return qv::platform::MessageBoxAnswer::yes;
    });
    AMem<LiSocketBase> created = LiSocketVCpp::Create(true);
    LiSocketBase& s = *created.GetData();
    // Gives the operations with a pointer a valid address to receive.
    int word = 0;
    // The lines are written out instead of taken from report_lines, so a number changed there
    // fails here. The operations without an argument answer -1, and those with a pointer answer 0.
    const struct {
        int line;
        std::int32_t answer;
        std::int32_t status;
        std::function<std::int32_t()> call;
    } cases[] = {
        {831, -1, SocketStatus::kNotSupported, [&] { return s.Unsupported1(); }},
        {839, -1, SocketStatus::kNotSupported, [&] { return s.Unsupported2(); }},
        {847, -1, SocketStatus::kNotSupported, [&] { return s.Unsupported3(); }},
        {855, -1, SocketStatus::kNotSupported, [&] { return s.Unsupported4(); }},
        {863, -1, SocketStatus::kNotSupported, [&] { return s.Unsupported5(); }},
        {877, 0, SocketStatus::kNotSupported, [&] { return s.UnsupportedWithPointer1(&word); }},
        {888, 0, SocketStatus::kNotSupported, [&] { return s.UnsupportedWithPointer2(&word); }},
        {899, 0, SocketStatus::kNotSupported, [&] { return s.UnsupportedWithPointer3(&word); }},
        {943, 0, SocketStatus::kNotSupported, [&] { return s.UnsupportedWithPointer4(&word); }},
        {954, 0, SocketStatus::kNotSupported, [&] { return s.UnsupportedWithPointer5(&word); }},
        {965, 0, SocketStatus::kNotSupported, [&] { return s.UnsupportedWithPointer6(&word); }},
        // These two leave the status alone.
        {1483, -1, 0, [&] { return s.Ignored1(); }},
        {1495, -1, 0, [&] { return s.Ignored2(); }},
    };
    LMutexLock hold(SystemLock);
    for (const auto& c : cases) {
        // Cleared before each call: otherwise the kNotSupported of the case before could pass for
        // this one's, and the two ignored operations could not be shown to leave the status alone.
        s.SetStatus(0);
        reports.clear();
        EXPECT_EQ(c.call(), c.answer) << c.line;
        EXPECT_EQ(s.GetStatus(), c.status) << c.line;
        ASSERT_EQ(reports.size(), 1u) << c.line;
        EXPECT_NE(reports[0].find("File:  modules/lsockwin\r"), std::string::npos) << reports[0];
        // The closing \r makes the number match as a whole: 831 would not be found in 8310.
        EXPECT_NE(reports[0].find("Line:  " + std::to_string(c.line) + "\r"), std::string::npos)
            << reports[0];
    }
    qv::platform::setMessageBoxResponder({});
}

TEST(LiSocketVCpp, AddressesNeedABindingOrAConnection) {
    AMem<LiSocketBase> created = LiSocketVCpp::Create(true);
    LMutexLock hold(SystemLock);
    std::uint32_t address = 1;
    std::int32_t port = 1;
    // A socket neither bound nor connected fails both questions, but with different statuses:
    // kInvalid for its own address and kNotConnected for the peer's.
    EXPECT_EQ(created->GetLocalAddress(address, port), 0);
    EXPECT_EQ(created->GetStatus(), SocketStatus::kInvalid);
    EXPECT_EQ(created->GetPeerAddress(address, port), 0);
    EXPECT_EQ(created->GetStatus(), SocketStatus::kNotConnected);
    ASSERT_NE(created->Bind(kLoopback, 0), 0);
    EXPECT_NE(created->GetLocalAddress(address, port), 0);
    EXPECT_EQ(address, kLoopback);
    EXPECT_GT(port, 0) << "binding to port 0 stores the port the system chose";
}

TEST(LiSocketVCpp, AcceptsAConnectionWithBothAddresses) {
    AMem<LiSocketBase> listener = LiSocketVCpp::Create(true);
    AMem<LiSocketBase> client = LiSocketVCpp::Create(true);
    LMutexLock hold(SystemLock);
    std::uint32_t address = 0;
    std::int32_t port = 0;
    ASSERT_NE(listener->Bind(kLoopback, 0), 0);
    ASSERT_NE(listener->Listen(4), 0);
    ASSERT_NE(listener->GetLocalAddress(address, port), 0);
    // The connection completes in the listener's queue before Accept is called, so one thread can
    // play both sides while it holds the lock.
    ASSERT_NE(client->Connect(kLoopback, port, 300), 0);
    AMem<LiSocketBase> accepted = listener->Accept(300);
    ASSERT_TRUE(accepted);
    std::uint32_t peerAddress = 0;
    std::int32_t peerPort = 0;
    std::uint32_t clientAddress = 0;
    std::int32_t clientPort = 0;
    ASSERT_NE(accepted->GetPeerAddress(peerAddress, peerPort), 0);
    ASSERT_NE(client->GetLocalAddress(clientAddress, clientPort), 0);
    EXPECT_EQ(peerAddress, kLoopback);
    // The client never bound itself; the system chose its port while connecting. Comparing the two
    // ends proves that the accepted socket belongs to this client.
    EXPECT_EQ(peerPort, clientPort);
    const char hello[] = "hello";
    EXPECT_EQ(client->Send(hello, 5, 100, LSocket::kPush), 5);
    // The bytes may take a moment to cross even on loopback, so the count is polled. The Receive
    // below then still finds the five bytes, which shows that counting did not take them.
    qv::testing::waitUntil([&] { return accepted->BytesReadable() != 0; }, milliseconds(1000));
    EXPECT_EQ(accepted->BytesReadable(), 5) << "counted without being taken";
    // Zeroed and longer than the five bytes received, so the text is terminated for the
    // comparison.
    char got[8] = {};
    EXPECT_EQ(accepted->Receive(got, 5, 8, 200, 0), 5);
    EXPECT_STREQ(got, "hello");
    EXPECT_EQ(client->Accept(0).GetData(), nullptr);
    EXPECT_EQ(client->GetStatus(), SocketStatus::kGeneralError) << "not listening";
}

TEST(LiSocketVCpp, ADrainPassTakesABoundedShareOfWhatThePeerKeepsSending) {
    Connected c;
    constexpr std::int32_t kTotal = 4 * 1024 * 1024;
    std::thread peer([&] {
        const std::vector<std::uint8_t> chunk(64 * 1024, 0x5A);
        for (std::int32_t sent = 0; sent < kTotal;) {
            const auto io = c.peer->send(chunk.data(), 64 * 1024);
            // A failed send ends the thread, so the test can join it even when the socket is
            // closed before the full amount has gone.
            if (!io)
                break;
            sent += *io;
        }
        c.peer->close();
    });
    LiSocketVCpp& s = Implementation(c.socket);
    std::int32_t largest = 0;
    {
        // Held throughout, so the timer tasks drain nothing of their own.
        LMutexLock hold(SystemLock);
        // From here on what arrives is to be thrown away, and IsReceiveShut turns true once the
        // drain has reached the peer's end of the stream.
        ASSERT_NE(s.ShutdownReceive(kLTrue), 0);
        const auto start = std::chrono::steady_clock::now();
        while (!s.IsReceiveShut() &&
               std::chrono::steady_clock::now() - start < milliseconds(20000)) {
            // Time for the peer to fill the system's buffers again.
            std::this_thread::sleep_for(milliseconds(10));
            largest = std::max(largest, s.DrainReceived());
        }
        EXPECT_TRUE(s.IsReceiveShut()) << "the drain did not reach the peer's close";
        // Closed before the join: if the loop ran out of time, the peer may still be blocked in a
        // send, and joining it first could wait for ever.
        s.Close();
    }
    peer.join();
    // Equality checks two things at once: no pass took more than the limit, and at least one pass
    // found enough waiting to reach it. A smaller result would mean that the limit was never put
    // to the test.
    EXPECT_EQ(largest, LiSocketVCpp::kDrainPassBytes);
}

TEST(LiSocketVCpp, TheLastReferenceDroppedWithoutSystemLockWaitsForIt) {
    Connected c;
    std::atomic<bool> dropped{false};
    // Declared outside the locked scope because it has to be joined after the lock is released;
    // the destructor it runs waits for that lock, so a join under it would never return.
    std::thread dropper;
    {
        LMutexLock hold(SystemLock);
        // Buffered while the lock keeps the timer tasks out; a close pushes it.
        ASSERT_EQ(c.socket->Send("0123456789", 10, 100, 0), 10);
        dropper = std::thread([&] {
            c.socket.Reset();
            dropped = true;
        });
        // Nothing to watch for while the destructor waits: the timer tasks wait for the lock too.
        // It holds for 150 ms of the steady clock.
        std::this_thread::sleep_for(milliseconds(150));
        EXPECT_FALSE(dropped.load()) << "dropped within 150 ms while SystemLock was held";
        EXPECT_TRUE(testing::ReadFor(*c.peer, 10, milliseconds(50)).empty())
            << "the destructor closed the socket while another thread held SystemLock";
    }
    dropper.join();
    // The ten bytes arriving now show that the destructor did its full close, push included, once
    // it got the lock.
    EXPECT_EQ(testing::ReadFor(*c.peer, 10, milliseconds(2000)).size(), 10u);
}

TEST(LiSocketVCpp, ClosingOrAbortingASocketThatNeverConnectedLeavesNotConnected) {
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "Abort" : "Close");
        AMem<LiSocketBase> created = LiSocketVCpp::Create(true);
        LMutexLock hold(SystemLock);
        ASSERT_NE(created->Bind(kLoopback, 0), 0);
        // Cleared so that the kNotConnected checked below can come only from the Close or Abort
        // itself. The call succeeds and still leaves that status.
        created->SetStatus(0);
        EXPECT_NE(abort ? created->Abort(0) : created->Close(), 0);
        EXPECT_EQ(created->GetStatus(), SocketStatus::kNotConnected);
    }
}

// A push (at once or from the 10 ms task) turns TCP_NODELAY on, a flush turns it off; each step
// changes the state the one before left.
TEST(LiSocketVCpp, PushesGoOutWithNoDelayAndFlushesWithout) {
    Connected c;
    LiSocketVCpp& s = Implementation(c.socket);
    const struct {
        const char* what;
        std::int32_t option;
        bool now;
        bool push;
    } steps[] = {
        {"push", 0, true, true},
        {"flush later", LSocket::kFlushLater, false, false},
        {"push later", LSocket::kPushLater, false, true},
        {"flush now", 0, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        {
            // Held, so that the timer tasks cannot be what sends the bytes now.
            LMutexLock hold(SystemLock);
            // Ten bytes are far below a segment, so the send alone leaves them in the buffer. With
            // option 0 it is the explicit call below that sends them; with the two later options
            // it is the 10 ms task, after the lock is released.
            ASSERT_EQ(c.socket->Send("0123456789", 10, 100, step.option), 10);
            if (step.now) {
                EXPECT_NE(step.push ? c.socket->Push(0) : c.socket->FlushNow(), 0);
                ASSERT_EQ(testing::ReadFor(*c.peer, 10, milliseconds(1000)).size(), 10u);
            }
        }
        if (!step.now) {
            ASSERT_EQ(testing::ReadFor(*c.peer, 10, milliseconds(1000)).size(), 10u);
        }
        // Taken again because the state is shared with the timer tasks, which work under the same
        // lock: a task still in its turn finishes before the state is read.
        LMutexLock hold(SystemLock);
        EXPECT_EQ(s.HasNoDelay(), step.push);
    }
}

// Sends on the socket until the system's buffers are full (the peer reads nothing) and the
// socket's own buffer holds the rest; answers the bytes taken.
std::int64_t FillUntilBlocked(AMem<LiSocketBase>& socket) {
    const std::vector<std::uint8_t> chunk(64 * 1024, 0x3C);
    const auto size = static_cast<std::int32_t>(chunk.size());
    std::int64_t taken = 0;
    for (;;) {
        // With a time-out of 0 the send does not wait for room, so an answer below the chunk's
        // size means that the buffers are full. A failure's -1 counts as 0 bytes and ends the loop
        // too. The caller holds SystemLock.
        const std::int32_t n = socket->Send(chunk.data(), size, 0, 0);
        taken += std::max(n, 0);
        if (n < size)
            return taken;
    }
}

TEST(LiSocketVCpp, ASecondWriterIsToldBusyAndItsPushIsCarriedOutByTheFirst) {
    Connected c;
    LiSocketVCpp& s = Implementation(c.socket);
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> lastReturnMs{0};
    std::atomic<std::int64_t> taken{0};
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        const std::vector<std::uint8_t> chunk(64 * 1024, 0x5A);
        while (!stop) {
            // Taken anew for each chunk, so between sends the main thread can get in as well. The
            // loop looks at stop only between sends, which lets the one in progress finish and
            // carry out the push asked for meanwhile.
            LMutexLock hold(SystemLock);
            const std::int32_t n = c.socket->Send(chunk.data(), 64 * 1024, 300, 0);
            if (n <= 0)
                break;
            taken += n;
            lastReturnMs = testing::MsSince(start);
        }
    });
    // The writer now waits in its send, the lock given up, for room that never comes.
    while (testing::MsSince(start) - lastReturnMs.load() < 300 && testing::MsSince(start) < 10000)
        std::this_thread::sleep_for(milliseconds(20));
    {
        LMutexLock hold(SystemLock);
        const auto asked = std::chrono::steady_clock::now();
        // The first writer is in the middle of its send, so a second one is turned away at once,
        // without using its time-out and without adding its byte to the stream.
        EXPECT_EQ(c.socket->Send("x", 1, 300, 0), -1);
        EXPECT_EQ(s.GetStatus(), SocketStatus::kBusy);
        EXPECT_LT(testing::MsSince(asked), 500) << "the second writer waited for the first";
        // The push is accepted although the first writer has the turn; it is left for that writer
        // to carry out.
        EXPECT_NE(c.socket->Push(0), 0);
        stop = true;
    }
    std::vector<std::uint8_t> received;
    // Started only now, because reading makes the room the writer must lack during the checks
    // above. It asks for far more than will come, so it reads until the stream ends with the Close
    // below; that is why it is joined last.
    std::thread reader(
        [&] { received = testing::ReadFor(*c.peer, std::size_t{1} << 30, milliseconds(10000)); });
    writer.join();
    {
        LMutexLock hold(SystemLock);
        EXPECT_EQ(s.GetBuffered(), 0) << "the push asked for meanwhile was not carried out";
        // An empty buffer alone could also be the work of a timer task's flush. A flush turns
        // no-delay off, so finding it on tells that the push was carried out.
        EXPECT_TRUE(s.HasNoDelay());
        s.Close();
    }
    reader.join();
    // Equal counts mean that no bytes taken were lost or sent twice, and that the refused "x" did
    // not slip in.
    EXPECT_EQ(static_cast<std::int64_t>(received.size()), taken.load());
}

TEST(LiSocketVCpp, TheTimerTaskShutsTheSendingSideOnceTheBufferHasGone) {
    Connected c;
    LiSocketVCpp& s = Implementation(c.socket);
    std::int64_t taken = 0;
    {
        LMutexLock hold(SystemLock);
        taken = FillUntilBlocked(c.socket);
        ASSERT_GT(s.GetBuffered(), 0);
        // Answers success with bytes still buffered: the shutdown is noted down and done later, as
        // shutting the side now would cut them off.
        EXPECT_NE(c.socket->ShutdownSend(), 0);
        ASSERT_GT(s.GetBuffered(), 0) << "the shutdown had to wait for the buffer";
    }
    // The peer reads now; only the 100 ms task can send the rest and then shut the side.
    const auto start = std::chrono::steady_clock::now();
    // One byte more than was taken is asked for, so the read can finish early only at the end of
    // the stream. Without a shutdown it would run its full 5000 ms and miss the 4000 ms limit
    // below.
    const std::vector<std::uint8_t> received =
        testing::ReadFor(*c.peer, static_cast<std::size_t>(taken) + 1, milliseconds(5000));
    EXPECT_EQ(static_cast<std::int64_t>(received.size()), taken);
    EXPECT_LT(testing::MsSince(start), 4000) << "the peer never saw the end of the stream";
}

// The walk's step gives SystemLock up on the first socket while the test closes both, until the
// test lets it go on (or 10 s have passed).
struct WalkProbe {
    static inline LiSocketVCpp* first = nullptr;
    static inline std::atomic<bool> entered{false};
    static inline std::atomic<bool> goOn{false};
    static inline std::atomic<int> calls{0};
    // Starts at -1, so the 0 expected at the end proves that the step came back from its wait and
    // read the socket.
    static inline std::int32_t bufferedAfterWait = -1;

    static void Step(LiSocketVCpp& socket) {
        ++calls;
        if (&socket != first)
            return;
        entered = true;
        // Each sleep gives SystemLock up.
        for (int i = 0; i < 10000 && !goOn; ++i)
            SleepMs(1);
        // By now the test has dropped its own references, so this read depends on the one the walk
        // holds.
        bufferedAfterWait = socket.GetBuffered();
    }
};

TEST(LSockWin, TheWalkHoldsTheSocketItCallsAndReadsTheCountAgain) {
    AMem<LiSocketBase> a = LiSocketVCpp::Create(true);
    AMem<LiSocketBase> b = LiSocketVCpp::Create(true);
    {
        LMutexLock hold(SystemLock);
        ASSERT_NE(a->Bind(kLoopback, 0), 0);
        ASSERT_NE(b->Bind(kLoopback, 0), 0);
    }
    // Binding entered both sockets, so this count includes them; the two checks below count down
    // from it.
    const std::int32_t before = LSockWin::RegistryCount();
    WalkProbe::first = &Implementation(a);
    WalkProbe::entered = false;
    WalkProbe::goOn = false;
    std::thread walker([] { LSockWin::ForEachSocket(&WalkProbe::Step); });
    if (!qv::testing::waitUntil([] { return WalkProbe::entered.load(); })) {
        // The step is let go and the thread joined before the test gives up, since destroying a
        // std::thread that is still joinable ends the process.
        WalkProbe::goOn = true;
        walker.join();
        FAIL() << "the walk never called a socket within 10 s";
    }
    // Both go while the walk waits; the one it calls must outlive the call.
    a.Reset();
    b.Reset();
    // One fewer, not two: b is gone, while a is kept registered by the reference the walk holds
    // during the call.
    EXPECT_EQ(LSockWin::RegistryCount(), before - 1);
    WalkProbe::goOn = true;
    walker.join();
    EXPECT_EQ(WalkProbe::bufferedAfterWait, 0);
    // With the walk over, its reference has gone too, and a has left the registry. The join before
    // it also makes the plain integer above fit to read from this thread.
    EXPECT_EQ(LSockWin::RegistryCount(), before - 2);
}

}  // namespace
}  // namespace hsdsp
