/*
 * Runs a TCP or UDP socket as a small state machine of flags: bound, listening, connecting,
 * connected, shut. Sockets open lazily through EnsureSocket, and calls that move data or accept
 * first pass CanRead or CanWrite, then wait in WaitOn, the one place here that releases SystemLock
 * explicitly; state read before a timed wait must be checked again after it. Outgoing TCP bytes
 * gather in sendBuffer_ and leave through WriteOut and SendLoop, while datagrams go straight to
 * SendLoop. The timer steps finish drains, flushes and shutdowns that could not complete at once,
 * and Close and Reset lead back to the unbound start.
 */
#include "controller/modules/lsockwin/li_socket_vcpp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "controller/modules/lsockwin/l_sock_win.h"
#include "controller/modules/lsockwin/report_lines.h"
#include "controller/modules/lsockwin/send_guard.h"
#include "controller/system/failure_reporter.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/l_socket.h"
#include "controller/system/sleep.h"
#include "controller/system/socket_status.h"
#include "controller/system/system_lock.h"
#include "controller/system/tick_deadline.h"

namespace hsdsp {

namespace {

using qv::platform::IpSocket;
using Failure = IpSocket::Failure;

constexpr std::int32_t kDrainChunk = 256;
constexpr std::int32_t kAbortChunk = 16;
// One segment and a byte.
constexpr std::int32_t kPeekBytes = LiSocketVCpp::kSendBufferSize + 1;
// Option bits that SendLoop and SendTo accept and then ignore; any other bit makes them answer
// "not supported".
constexpr std::int32_t kNoEffectOptions = 0x2000 | 0x4000;
// A network stack that is not up yet refuses the address family for a while.
constexpr int kSocketRetryMs = 100;
constexpr int kSocketRetryLimitMs = 10000;

// The port is cut to its low 16 bits, so callers have to stay within 0 to 65535.
IpSocket::Address ToAddress(std::uint32_t address, std::int32_t port) {
    return {address, static_cast<std::uint16_t>(port)};
}

// Bytes moved, 0 when nothing could be moved now, or the failure.
bool WouldBlock(const IpSocket::Outcome<std::int32_t>& moved) {
    return !moved && moved.error().code == Failure::wouldBlock;
}

}  // namespace

AMem<LiSocketBase> LiSocketVCpp::Create(bool stream) {
    AMem<LiSocketBase> created;
    created.AllocObject<LiSocketVCpp>(stream);
    return created;
}

LiSocketVCpp::LiSocketVCpp(bool stream) : stream_(stream) {
    sendLock_.Create();
    if (!LSockWin::IsInitialised())
        LSockWin::Init();
}

LiSocketVCpp::~LiSocketVCpp() {
    LMutexLock hold(SystemLock);
    Close();
    // Comes after Close, because Reset still takes this lock to clear the buffer fields.
    sendLock_.Close();
}

LBool LiSocketVCpp::Failed(std::int32_t code) {
    SetStatus(code);
    return kLFalse;
}

// The counterpart of Failed for methods that answer a byte count, where 0 already means "nothing
// moved in time" and so cannot mean failure.
std::int32_t LiSocketVCpp::FailedCount(std::int32_t code) {
    SetStatus(code);
    return -1;
}

// Reports the call under the module's name, with a line taken from report_lines, and hands back
// the answer the caller chose: -1 for the plain Unsupported methods, 0 for those that take a
// pointer.
std::int32_t LiSocketVCpp::Unsupported(int line, std::int32_t answer) {
    Fail(LSockWin::kModule, line);
    SetStatus(SocketStatus::kNotSupported);
    return answer;
}

LBool LiSocketVCpp::GetLocalAddress(std::uint32_t& address, std::int32_t& port) {
    address = localAddress_;
    port = localPort_;
    return bound_ ? kLTrue : Failed(SocketStatus::kInvalid);
}

// Answers while still connecting too: Connect stores the requested peer at once, and WaitWritable
// later replaces it with the one the system reports.
LBool LiSocketVCpp::GetPeerAddress(std::uint32_t& address, std::int32_t& port) {
    address = peerAddress_;
    port = peerPort_;
    return IsConnectingOrConnected() ? kLTrue : Failed(SocketStatus::kNotConnected);
}

LBool LiSocketVCpp::Bind(std::uint32_t address, std::int32_t port) {
    if (IsConnectingOrConnected())
        return Failed(SocketStatus::kGeneralError);
    // Drops any earlier binding or listening socket. It has to run before the fields are set,
    // since Close clears them.
    Close();
    localAddress_ = address;
    localPort_ = port;
    bound_ = true;
    if (CreateSocket() != 0)
        return kLTrue;
    // CreateSocket calls Close only when a later step fails, not when the system refuses to open a
    // socket, so the binding is undone here for both cases.
    localAddress_ = 0;
    localPort_ = 0;
    bound_ = false;
    return kLFalse;
}

LBool LiSocketVCpp::Listen(std::int32_t backlog) {
    if (!stream_)
        return Failed(SocketStatus::kNotSupported);
    // An unbound socket gets bound to address 0 and port 0 here, which lets the system choose the
    // port.
    if (EnsureSocket() == 0)
        return kLFalse;
    if (!socket_->listen(backlog))
        return Failed(SocketStatus::kGeneralError);
    listening_ = true;
    return kLTrue;
}

// Waits until the listening socket is readable, takes one connection and wraps it in a new object
// whose state is filled in by hand. Null means a failure or that nobody called in time. When the
// final checks fail, the new object goes out of scope and its destructor closes the connection.
AMem<LiSocketBase> LiSocketVCpp::Accept(std::int32_t timeout) {
    if (!stream_) {
        SetStatus(SocketStatus::kNotSupported);
        return {};
    }
    if (!listening_) {
        SetStatus(SocketStatus::kGeneralError);
        return {};
    }
    if (WaitReadable(timeout) == 0)
        return {};
    IpSocket::Outcome<std::shared_ptr<IpSocket>> taken = socket_->accept();
    if (!taken) {
        SetStatus(SocketStatus::kGeneralError);
        return {};
    }
    std::shared_ptr<IpSocket> accepted = std::move(taken).value();
    AMem<LiSocketBase> created;
    auto* object = created.AllocObject<LiSocketVCpp>(true);
    if (object == nullptr) {
        // No object exists to own the connection, so it is closed by hand.
        accepted->close();
        SetStatus(SocketStatus::kOutOfMemory);
        return {};
    }
    object->socket_ = std::move(accepted);
    // Marked as connecting before CreateSocket runs, so that CreateSocket skips the bind, which an
    // accepted socket must not repeat. WaitWritable(0) then reads both addresses from the system
    // and turns the state into connected.
    object->connecting_ = true;
    object->localAddress_ = localAddress_;
    object->localPort_ = localPort_;
    object->bound_ = true;
    if (object->CreateSocket() == 0 || object->WaitWritable(0) == 0)
        return {};
    return created;
}

// Can be called again to go on waiting: after a timeout connecting_ stays set, so the next call
// skips the connect and only waits. The address and port are then ignored, as they are once
// connected.
LBool LiSocketVCpp::Connect(std::uint32_t address, std::int32_t port, std::int32_t timeout) {
    if (connected_)
        return kLTrue;
    if (!connecting_) {
        if (EnsureSocket() == 0)
            return kLFalse;
        const IpSocket::Outcome<void> started = socket_->connect(ToAddress(address, port));
        // On a non-blocking socket "would block" means that the connect is under way, and "is
        // connected" that nothing is left to do; other failures end the attempt.
        if (!started && started.error().code != Failure::wouldBlock &&
            started.error().code != Failure::isConnected)
            return Failed(SocketStatus::kGeneralError);
        peerAddress_ = address;
        peerPort_ = port;
        connecting_ = true;
    }
    return WaitWritable(timeout);
}

LBool LiSocketVCpp::WaitConnected(std::int32_t timeout) {
    if (connected_)
        return kLTrue;
    if (!connecting_)
        return Failed(SocketStatus::kGeneralError);
    return WaitWritable(timeout);
}

// A stream counts as alive when it is writable or readable, or when the last check merely timed
// out, as it does while a connect is still under way. Both waits use timeout 0, so WaitOn keeps
// SystemLock.
bool LiSocketVCpp::IsAlive() {
    if (!stream_)
        return IsConnectingOrConnected();
    return WaitWritable(0) != 0 || WaitReadable(0) != 0 || GetStatus() == SocketStatus::kTimeout;
}

// Peeks without removing anything, so the answer never exceeds kPeekBytes, 1461: with 5000 bytes
// waiting it is still 1461, which tells the caller there is more than one segment. Failures and
// "nothing there" both answer 0.
std::int32_t LiSocketVCpp::BytesReadable() {
    if (WaitReadable(0) == 0)
        return 0;
    std::uint8_t peek[kPeekBytes];
    const IpSocket::Outcome<std::int32_t> got = socket_->receive(peek, kPeekBytes, true);
    return got ? *got : 0;
}

std::int32_t LiSocketVCpp::Unsupported1() {
    return Unsupported(report_lines::kUnsupported1, -1);
}
std::int32_t LiSocketVCpp::Unsupported2() {
    return Unsupported(report_lines::kUnsupported2, -1);
}
std::int32_t LiSocketVCpp::Unsupported3() {
    return Unsupported(report_lines::kUnsupported3, -1);
}
std::int32_t LiSocketVCpp::Unsupported4() {
    return Unsupported(report_lines::kUnsupported4, -1);
}
std::int32_t LiSocketVCpp::Unsupported5() {
    return Unsupported(report_lines::kUnsupported5, -1);
}

// Answers 0 with the system's descriptor, or -1 with handle set to -1. The socket keeps ownership
// of the descriptor. On an unbound UDP socket CanRead opens and binds one first.
std::int32_t LiSocketVCpp::GetReadHandle(std::intptr_t& handle) {
    handle = -1;
    if (CanRead() == 0 || !socket_)
        return -1;
    handle = socket_->handle();
    return 0;
}

std::int32_t LiSocketVCpp::UnsupportedWithPointer1(void*) {
    return Unsupported(report_lines::kUnsupportedWithPointer1, 0);
}

std::int32_t LiSocketVCpp::GetWriteHandle(std::intptr_t& handle) {
    handle = -1;
    if (CanWrite() == 0 || !socket_)
        return -1;
    handle = socket_->handle();
    return 0;
}

std::int32_t LiSocketVCpp::UnsupportedWithPointer2(void*) {
    return Unsupported(report_lines::kUnsupportedWithPointer2, 0);
}

// Leaves handle untouched and, unlike the unsupported calls, neither reports nor sets a status.
std::int32_t LiSocketVCpp::GetExceptHandle(std::intptr_t&) {
    return -1;
}

std::int32_t LiSocketVCpp::UnsupportedWithPointer3(void*) {
    return Unsupported(report_lines::kUnsupportedWithPointer3, 0);
}
std::int32_t LiSocketVCpp::UnsupportedWithPointer4(void*) {
    return Unsupported(report_lines::kUnsupportedWithPointer4, 0);
}
std::int32_t LiSocketVCpp::UnsupportedWithPointer5(void*) {
    return Unsupported(report_lines::kUnsupportedWithPointer5, 0);
}
std::int32_t LiSocketVCpp::UnsupportedWithPointer6(void*) {
    return Unsupported(report_lines::kUnsupportedWithPointer6, 0);
}

std::int32_t LiSocketVCpp::Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                   std::int32_t timeout, std::int32_t options) {
    std::uint32_t address = 0;
    std::int32_t port = 0;
    return ReceiveFrom(buffer, minimum, maximum, timeout, options, address, port);
}

// Collects until at least minimum bytes are there, the time is up or the connection ends. With
// minimum 10 and maximum 100, a stream that delivers 4 and then 8 bytes answers 12; if only the 4
// arrive in time it answers 4. Bytes already read win over a failure, which is answered as -1 only
// when count is 0.
std::int32_t LiSocketVCpp::ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                       std::int32_t timeout, std::int32_t options,
                                       std::uint32_t& address, std::int32_t& port) {
    // A maximum of 0 leaves minimum alone, so the timeout survives the next test and the call
    // becomes a pure wait for readability that takes no bytes.
    if (minimum > maximum && maximum != 0)
        minimum = maximum;
    if (options != 0)
        return FailedCount(SocketStatus::kNotSupported);
    // Asking for no minimum turns the call into a poll.
    if (minimum <= 0)
        timeout = 0;
    const TickDeadline deadline(timeout);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::int32_t count = 0;
    do {
        // Each datagram is taken whole: one shorter than the minimum is dropped.
        if (!stream_)
            count = 0;
        if (WaitReadable(deadline.Left()) == 0) {
            if (count > 0)
                return count;
            return GetStatus() == SocketStatus::kTimeout ? 0 : -1;
        }
        if (maximum <= 0)
            return 0;
        IpSocket::Address from;
        const bool connection = IsConnectingOrConnected();
        const IpSocket::Outcome<std::int32_t> got =
            connection ? socket_->receive(bytes + count, maximum - count, false)
                       : socket_->receiveFrom(bytes + count, maximum - count, from);
        address = connection ? peerAddress_ : from.ip;
        port = connection ? peerPort_ : from.port;
        // On a stream a read of zero bytes is the peer's orderly close. Setting receiveShut_ makes
        // CanRead refuse later reads at once.
        if (got && *got == 0) {
            if (stream_) {
                receiveShut_ = true;
                drainPending_ = false;
            }
            SetStatus(SocketStatus::kShutdown);
            return count > 0 ? count : -1;
        }
        if (!got && !WouldBlock(got)) {
            SetStatus(SocketStatus::kGeneralError);
            return count > 0 ? count : -1;
        }
        // "Would block" adds nothing, and the loop goes back to waiting for whatever time is left.
        count += got ? *got : 0;
    } while (count < minimum);
    return count;
}

// Sends until everything is out, the deadline passes or the system fails. It answers the bytes
// sent, 0 when the time ran out first, or -1 for a failure before anything was sent.
std::int32_t LiSocketVCpp::SendLoop(const void* data, std::int32_t length, std::int32_t timeout,
                                    std::int32_t options, std::uint32_t address,
                                    std::int32_t port) {
    if ((options & ~kNoEffectOptions) != 0)
        return FailedCount(SocketStatus::kNotSupported);
    const TickDeadline deadline(timeout);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int32_t count = 0;
    const auto waitFailed = [&] {
        if (count > 0)
            return count;
        return GetStatus() == SocketStatus::kTimeout ? 0 : -1;
    };
    // A stream may go out in pieces, but a datagram leaves in a single call, so one successful
    // send ends the loop.
    while (count < length && (stream_ || count == 0)) {
        // A connected stream sends at once and waits for room only when the system has none: a
        // wait before every send would cost a system call per segment.
        const bool direct = stream_ && connected_ && socket_;
        if (!direct && WaitWritable(deadline.Left()) == 0)
            return waitFailed();
        const IpSocket::Outcome<std::int32_t> sent =
            IsConnectingOrConnected()
                ? socket_->send(bytes + count, length - count)
                : socket_->sendTo(bytes + count, length - count, ToAddress(address, port));
        if (sent) {
            count += *sent;
            continue;
        }
        if (!WouldBlock(sent)) {
            SetStatus(SocketStatus::kGeneralError);
            return count > 0 ? count : -1;
        }
        if (direct) {
            if (WaitWritable(deadline.Left()) == 0)
                return waitFailed();
            continue;
        }
        // Reached when a socket that looked writable, such as a UDP one, still refuses the bytes:
        // it tries again every millisecond until the deadline.
        if (deadline.Left() <= 0) {
            SetStatus(SocketStatus::kTimeout);
            return count;
        }
        SleepMs(1);
    }
    return count;
}

// Sends what is buffered and keeps the rest. With noDelay, for a push, TCP_NODELAY makes the
// system send small segments at once; without it, for a flush, the system may hold a small segment
// back to join it with later bytes. Both "later" marks are cleared first, since this call serves
// them.
std::int32_t LiSocketVCpp::WriteOut(std::int32_t timeout, bool noDelay) {
    pushLater_ = false;
    flushLater_ = false;
    if (buffered_ == 0 || !socket_)
        return 0;
    // noDelay_ remembers the last setting, which saves a system call when it does not change.
    if (noDelay_ != noDelay) {
        socket_->setNoDelay(noDelay);
        noDelay_ = noDelay;
    }
    const std::int32_t sent = SendLoop(sendBuffer_, buffered_, timeout, 0, peerAddress_, peerPort_);
    // A close while the loop waited has emptied the buffer already.
    if (sent > 0 && sent <= buffered_) {
        // After a partial send the rest moves to the front: with 1460 buffered and 1000 sent, 460
        // bytes stay, and Send appends behind them.
        std::memmove(sendBuffer_, sendBuffer_ + sent, static_cast<std::size_t>(buffered_ - sent));
        buffered_ -= sent;
    }
    return sent;
}

// Copies stream data into the buffer and writes out only when it is full and more is to come. From
// an empty buffer 3000 bytes go as 1460 and 1460, if the system takes them whole, and 80 stay
// behind. The answer counts bytes taken over, not bytes sent; the timer or a later call sends the
// rest.
std::int32_t LiSocketVCpp::Send(const void* data, std::int32_t length, std::int32_t timeout,
                                std::int32_t options) {
    if (!IsConnectingOrConnected())
        return FailedCount(SocketStatus::kNotConnected);
    if (!stream_)
        return SendLoop(data, length, timeout, options, peerAddress_, peerPort_);
    // With bytes still buffered nothing new is taken and the answer is 0, but a push or flush
    // asked for in options still applies to the old bytes.
    if ((options & LSocket::kOnlyWhenEmpty) != 0 && buffered_ > 0)
        length = 0;
    const SendGuard turn = SendGuard::Claim(sendLock_, sendBusy_);
    if (!turn.Holds())
        return FailedCount(SocketStatus::kBusy);
    const TickDeadline deadline(timeout);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int32_t taken = 0;
    while (taken < length) {
        // Checked in every round, because WriteOut may give SystemLock up while it waits, and
        // another thread can then close the socket or shut its sending side.
        if (!IsConnectingOrConnected())
            return FailedCount(SocketStatus::kNotConnected);
        if (sendShutdownPending_ || sendShut_)
            return FailedCount(SocketStatus::kShutdown);
        // Room is 0 when the buffer was full on entry; nothing is copied then and the write-out
        // below makes space.
        const std::int32_t room = std::min(length - taken, kSendBufferSize - buffered_);
        std::memcpy(sendBuffer_ + buffered_, bytes + taken, static_cast<std::size_t>(room));
        buffered_ += room;
        taken += room;
        if (taken < length) {
            const std::int32_t sent = WriteOut(deadline.Left(), false);
            // The buffer could not be emptied in time or the send failed. Bytes copied so far
            // count as taken, so the caller must not send them again.
            if (sent <= 0)
                return taken > 0 ? taken : sent;
        }
    }
    if (buffered_ > 0) {
        // Besides its own options, this honours a Push or FlushNow that came while this sender had
        // its turn and could leave only a request. A push outranks a flush, and both outrank the
        // "later" marks. The write-out has timeout 0, so what the system refuses stays buffered.
        if (pushRequested_ || (options & LSocket::kPush) != 0) {
            pushRequested_ = flushRequested_ = false;
            WriteOut(0, true);
        } else if (flushRequested_ || (options & LSocket::kFlush) != 0) {
            pushRequested_ = flushRequested_ = false;
            WriteOut(0, false);
        } else if ((options & LSocket::kPushLater) != 0) {
            pushLater_ = true;
        } else if ((options & LSocket::kFlushLater) != 0) {
            flushLater_ = true;
        }
    } else {
        pushRequested_ = flushRequested_ = false;
    }
    return taken;
}

std::int32_t LiSocketVCpp::SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                                  std::int32_t options, std::uint32_t address, std::int32_t port) {
    if (stream_ || (options & ~kNoEffectOptions) != 0)
        return FailedCount(SocketStatus::kNotSupported);
    return SendLoop(data, length, timeout, options, address, port);
}

// Datagrams are never buffered, so for them there is nothing to do and the call succeeds. If
// another sender holds the turn, the wish is noted in requested and that Send carries it out
// before it returns; success therefore does not mean that the bytes have left.
LBool LiSocketVCpp::WriteOutLocked(bool noDelay, bool& requested) {
    if (!stream_)
        return kLTrue;
    if (!IsConnectingOrConnected() || !socket_)
        return Failed(SocketStatus::kNotConnected);
    const SendGuard turn = SendGuard::Claim(sendLock_, sendBusy_);
    if (!turn.Holds()) {
        requested = true;
        return kLTrue;
    }
    WriteOut(0, noDelay);
    return kLTrue;
}

LBool LiSocketVCpp::MarkLater(bool& later) {
    if (!stream_)
        return kLTrue;
    if (!IsConnectingOrConnected() || !socket_)
        return Failed(SocketStatus::kNotConnected);
    later = true;
    return kLTrue;
}

LBool LiSocketVCpp::Push(std::int32_t) {
    return WriteOutLocked(true, pushRequested_);
}

LBool LiSocketVCpp::PushLater() {
    return MarkLater(pushLater_);
}

LBool LiSocketVCpp::FlushNow() {
    flushLater_ = false;
    return WriteOutLocked(false, flushRequested_);
}

LBool LiSocketVCpp::FlushLater() {
    return MarkLater(flushLater_);
}

LBool LiSocketVCpp::Ignored1() {
    Fail(LSockWin::kModule, report_lines::kIgnored1);
    return kLTrue;
}

LBool LiSocketVCpp::Ignored2() {
    Fail(LSockWin::kModule, report_lines::kIgnored2);
    return kLTrue;
}

LBool LiSocketVCpp::PushOut(std::int32_t unused) {
    return Push(unused);
}

// Stops when nothing more has arrived, on a failure, at the peer's close or after 64 KiB, which is
// 256 reads of 256 bytes. In all but the peer's close drainPending_ stays set, and the next 100 ms
// step goes on.
std::int32_t LiSocketVCpp::DrainReceived() {
    std::uint8_t scrap[kDrainChunk];
    std::int32_t taken = 0;
    while (taken < kDrainPassBytes && socket_) {
        const std::int32_t chunk = std::min(kDrainChunk, kDrainPassBytes - taken);
        const IpSocket::Outcome<std::int32_t> got = socket_->receive(scrap, chunk, false);
        if (!got)
            break;
        if (*got == 0) {
            drainPending_ = false;
            receiveShut_ = true;
            break;
        }
        taken += *got;
    }
    return taken;
}

// With drain set, the system's receiving side stays open and the timer keeps discarding what
// arrives; without it, the system shuts that side now. Either way CanRead refuses later reads.
// Without a connection, or when the shutdown fails, the whole socket is closed.
LBool LiSocketVCpp::ShutdownReceive(LBool drain) {
    if (!socket_ || !IsConnectingOrConnected())
        return Close();
    // Already draining, or already shut for good: nothing is left to change.
    if ((drainPending_ && drain != 0) || (receiveShut_ && !drainPending_))
        return kLTrue;
    if (drain != 0) {
        drainPending_ = true;
        receiveShut_ = false;
        DrainReceived();
        return kLTrue;
    }
    if (!socket_->shutdown(IpSocket::Direction::receive))
        return Close();
    receiveShut_ = true;
    return kLTrue;
}

// Shutting the sending side ends the stream for the peer, so buffered bytes must go first. If the
// push leaves some behind, the shutdown is marked pending: Send refuses new data from then on, and
// the 100 ms step calls here again until the buffer is empty.
LBool LiSocketVCpp::ShutdownSend() {
    if (!socket_)
        return Close();
    if (sendShut_)
        return kLTrue;
    Push(0);
    if (buffered_ > 0) {
        sendShutdownPending_ = true;
        return kLTrue;
    }
    if (!socket_ || !socket_->shutdown(IpSocket::Direction::send))
        return Close();
    sendShut_ = true;
    return kLTrue;
}

LBool LiSocketVCpp::Disconnect(std::int32_t timeout) {
    return Abort(timeout);
}

// The push gets one attempt with no waiting, and Reset discards whatever is still buffered.
// Callers that need those bytes delivered have to empty the buffer first. It always answers true,
// even when nothing was open.
LBool LiSocketVCpp::Close() {
    // On a socket that never connected the push leaves "not connected" behind, as Abort does.
    Push(0);
    localAddress_ = 0;
    localPort_ = 0;
    bound_ = false;
    Reset();
    return kLTrue;
}

// Pushes, shuts the sending side so that the peer sees the end, then reads and discards until the
// peer closes too or the time is up. The loop body runs at least once, so with timeout 0 one read
// of up to 16 bytes is still tried before Close.
LBool LiSocketVCpp::Abort(std::int32_t timeout) {
    Push(0);
    if (socket_) {
        (void)socket_->shutdown(IpSocket::Direction::send);
        const TickDeadline deadline(timeout);
        std::uint8_t scrap[kAbortChunk];
        do {
            // The wait may release SystemLock, so the socket can be gone afterwards.
            if (WaitReadable(deadline.Left()) == 0 || !socket_)
                break;
            IpSocket::Address from;
            const IpSocket::Outcome<std::int32_t> got =
                IsConnectingOrConnected() ? socket_->receive(scrap, kAbortChunk, false)
                                          : socket_->receiveFrom(scrap, kAbortChunk, from);
            if (!got || *got == 0)
                break;
        } while (deadline.Left() > 0);
    }
    return Close();
}

std::int32_t LiSocketVCpp::AlwaysFails() {
    return -1;
}

// Clears the connection but not the local binding, which Close clears itself.
void LiSocketVCpp::Reset() {
    listening_ = false;
    connecting_ = false;
    connected_ = false;
    if (socket_) {
        // Taken out of the registry before the system socket closes, so the timer tasks no longer
        // step on it.
        LSockWin::Unregister(this);
        socket_->close();
        socket_.reset();
    }
    sendShutdownPending_ = false;
    sendShut_ = false;
    drainPending_ = false;
    receiveShut_ = false;
    // Buffer, marks and peer are cleared under the send lock, which guards them against a sender
    // at work.
    LMutexLock hold(sendLock_);
    noDelay_ = false;
    buffered_ = 0;
    flushRequested_ = false;
    pushRequested_ = false;
    pushLater_ = false;
    flushLater_ = false;
    peerAddress_ = 0;
    peerPort_ = 0;
}

// Opens the system socket unless Accept supplied one, then makes it non-blocking, registers a
// stream with the module, sets the options and binds. The steps chain through ok, so the first
// failure skips the rest.
LBool LiSocketVCpp::CreateSocket() {
    if (!socket_) {
        const auto kind = stream_ ? IpSocket::Kind::tcp : IpSocket::Kind::udp;
        // Only a missing address family is retried, every 100 ms: up to 101 attempts over about 10
        // seconds. Other failures end the loop at once.
        for (int slept = 0;; slept += kSocketRetryMs) {
            IpSocket::Outcome<std::shared_ptr<IpSocket>> opened = IpSocket::open(kind);
            if (opened) {
                socket_ = std::move(opened).value();
                break;
            }
            if (opened.error().code != Failure::noAddressFamily || slept >= kSocketRetryLimitMs)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kSocketRetryMs));
        }
        if (!socket_)
            return Failed(SocketStatus::kGeneralError);
    }
    bool ok = socket_->setNonBlocking().ok();
    if (ok && stream_)
        LSockWin::Register(this);
    ok = ok && socket_->setReuseAddress().ok();
    ok = ok && (stream_ || socket_->setBroadcast().ok());
    if (ok && bound_ && !IsConnectingOrConnected()) {
        ok = socket_->bind(ToAddress(localAddress_, localPort_)).ok();
        if (ok) {
            // Reads back what the system chose, so that binding to port 0 leaves the real port in
            // localPort_.
            const IpSocket::Outcome<IpSocket::Address> local = socket_->localAddress();
            ok = local.ok();
            if (ok) {
                localAddress_ = local->ip;
                localPort_ = local->port;
            }
        }
    }
    if (ok)
        return kLTrue;
    // The order matters: Close pushes, which on an unconnected stream sets "not connected", so the
    // real status is set after it.
    Close();
    return Failed(SocketStatus::kGeneralError);
}

LBool LiSocketVCpp::EnsureSocket() {
    if (!bound_)
        return Bind(0, 0);
    if (!socket_)
        return CreateSocket();
    return kLTrue;
}

// A stream needs a connection, begun or complete. A UDP socket is opened and bound on first use,
// so a caller can send or receive without calling Bind.
LBool LiSocketVCpp::CanWrite() {
    if (IsConnectingOrConnected())
        return kLTrue;
    if (stream_)
        return Failed(SocketStatus::kNotConnected);
    if (socket_ || EnsureSocket() != 0)
        return kLTrue;
    return Failed(SocketStatus::kNotConnected);
}

// A drained or shut receiving side refuses first, even while connected. A listening socket passes,
// since an incoming connection shows as readable.
LBool LiSocketVCpp::CanRead() {
    if (drainPending_ || receiveShut_)
        return Failed(SocketStatus::kShutdown);
    if (IsConnectingOrConnected() || listening_)
        return kLTrue;
    return CanWrite();
}

LiSocketVCpp::Ready LiSocketVCpp::WaitOn(WaitFor what, std::int32_t ticks) {
    // The copy keeps the descriptor for the wait even when another thread closes the socket.
    const std::shared_ptr<IpSocket> socket = socket_;
    if (!socket)
        return Ready::failed;
    if (ticks <= 0)
        return socket->wait(what, 0);
    // SystemLock may be held several levels deep; all are released so that other threads can run,
    // and the same depth is taken back. A tick is 10 ms, so 50 ticks wait 500 ms, and the 64-bit
    // product cannot overflow.
    const std::int32_t depth = SystemLock.UnlockAll();
    const Ready ready = socket->wait(what, std::int64_t{ticks} * 10);
    SystemLock.RelockAll(depth);
    return ready;
}

// Does double duty: it waits for room to send and also completes a connect, as the only place that
// sets connected_. It succeeds for a connected stream and for a bound UDP socket without a peer.
LBool LiSocketVCpp::WaitWritable(std::int32_t timeout) {
    const TickDeadline deadline(timeout);
    if (CanWrite() == 0)
        return kLFalse;
    const Ready ready = WaitOn(WaitFor::write, deadline.Left());
    if (ready != Ready::ready)
        return Failed(ready == Ready::timedOut ? SocketStatus::kTimeout
                                               : SocketStatus::kGeneralError);
    // The state is judged afresh in each round, since another thread may have finished the connect
    // or closed the socket meanwhile.
    for (;;) {
        if (connected_)
            return kLTrue;
        if (!connecting_) {
            if (!stream_ && bound_ && socket_)
                return kLTrue;
            return Failed(SocketStatus::kNotConnected);
        }
        const auto local = socket_ ? socket_->localAddress()
                                   : IpSocket::Outcome<IpSocket::Address>(IpSocket::Address{});
        const auto peer = socket_ ? socket_->peerAddress() : local;
        // The system names a peer only once the connection stands, so both addresses being known
        // proves the connect. Until then it polls every millisecond up to the deadline; with
        // timeout 0 it looks once.
        if (socket_ && local && peer) {
            listening_ = false;
            connecting_ = false;
            connected_ = true;
            localAddress_ = local->ip;
            localPort_ = local->port;
            bound_ = true;
            peerAddress_ = peer->ip;
            peerPort_ = peer->port;
            return kLTrue;
        }
        if (deadline.Left() <= 0)
            return Failed(SocketStatus::kTimeout);
        SleepMs(1);
    }
}

LBool LiSocketVCpp::WaitReadable(std::int32_t timeout) {
    if (CanRead() == 0)
        return kLFalse;
    const TickDeadline deadline(timeout);
    // A stream still connecting has to finish that first, and the time spent comes off the same
    // deadline.
    if (stream_ && connecting_ && !connected_ && WaitWritable(deadline.Left()) == 0)
        return kLFalse;
    // Kept in a variable so that the wait and the test after it agree on whether the lock was
    // released.
    const std::int32_t left = deadline.Left();
    const Ready ready = WaitOn(WaitFor::read, left);
    if (left > 0) {
        // The lock was given up: another thread may have shut or closed the socket.
        if (drainPending_ || receiveShut_)
            return Failed(SocketStatus::kShutdown);
        if (!listening_ && !IsConnectingOrConnected() && !(!stream_ && bound_ && socket_))
            return Failed(SocketStatus::kNotConnected);
    }
    if (ready != Ready::ready)
        return Failed(ready == Ready::timedOut ? SocketStatus::kTimeout
                                               : SocketStatus::kGeneralError);
    return kLTrue;
}

void LiSocketVCpp::OnTimer100ms() {
    if (!stream_)
        return;
    if (drainPending_)
        DrainReceived();
    // A sender at work is not waited for; the flush and the pending shutdown are left to the next
    // pass.
    const SendGuard turn = SendGuard::TryNow(sendLock_);
    if (!turn.Holds())
        return;
    // Flushes whatever is buffered, marked or not, so bytes sent without a push or flush option do
    // not stay behind until the next Send.
    FlushNow();
    if (sendShutdownPending_ && !sendShut_)
        ShutdownSend();
}

void LiSocketVCpp::OnTimer10ms() {
    if (!stream_ || (!pushLater_ && !flushLater_))
        return;
    const SendGuard turn = SendGuard::TryNow(sendLock_);
    if (!turn.Holds())
        return;
    // A push mark wins over a flush mark, and one write-out clears both.
    if (pushLater_)
        Push(0);
    else if (flushLater_)
        FlushNow();
}

}  // namespace hsdsp
