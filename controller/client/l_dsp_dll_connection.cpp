#include "controller/client/l_dsp_dll_connection.h"

#include <algorithm>

#include "controller/system/l_socket.h"
#include "controller/system/tick_deadline.h"

namespace hsdsp {

namespace {

// This side's newest and oldest format versions.
constexpr std::int32_t kOwnNewestFormat = 1;
constexpr std::int32_t kOwnOldestFormat = 0;

}  // namespace

bool LDspDllConnection::Connect(std::uint32_t address, const AMemB& buffer,
                                std::int32_t handshakeTicks) {
    // One time-out for the whole handshake: a controller that trickles it, a byte just before
    // each read would give up, must not hold the caller (and the API's lock) for minutes.
    const TickDeadline deadline(std::min(handshakeTicks, kIdleTimeout));
    Abort();
    archive_.GetError().Clear();
    buffer_ = buffer;
    if (!buffer_ && buffer_.Alloc(kBufferSize) == nullptr) {
        archive_.SetError("Out of memory!", 0);
        return false;
    }
    archive_.SetReadBuffer(buffer_.GetData(), kBufferSize);
    archive_.SetWriteBuffer(buffer_.GetData(), kBufferSize);
    archive_.SetTimeout(kIdleTimeout);
    peer_ = address;

    LSocket first;
    if (address == 0 || !OpenTcp(first, address, kHandshakePort, deadline.Left())) {
        archive_.SetError("Cannot connect to DSP!", 0);
        return false;
    }
    if (!AttachFirst(first)) {
        return false;
    }
    std::int32_t peerNewest = 0;
    archive_.StartReplyWait(deadline.Left());
    if (!archive_.ReadFormat(kOwnNewestFormat, kOwnOldestFormat, peerNewest)) {
        return false;
    }
    // The write ends the reply wait; the port's read gets what is left of the same time-out.
    archive_.SetTimeout(deadline.Left());
    archive_.WriteCompactPair(kOwnNewestFormat, kOwnOldestFormat);
    archive_.FlushRequest();
    archive_.StartReplyWait(deadline.Left());
    std::int32_t port = 0;
    archive_.ReadCompactTo(port);
    if (archive_.IsError()) {
        return false;
    }
    // A port no socket can have would otherwise be cut to 16 bits and tried.
    LSocket second;
    if (port < 1 || port > 65535 || !OpenTcp(second, peer_, port, deadline.Left())) {
        archive_.SetError("Cannot connect to DSP! (2)", 0);
        return false;
    }
    AttachSecond(second);
    archive_.SetTimeout(kIdleTimeout);
    return true;
}

bool LDspDllConnection::OpenTcp(LSocket& socket, std::uint32_t address, std::int32_t port,
                                std::int32_t timeout) {
    return socket.Open(LSocket::kTcp, 0) && socket.Connect(address, port, timeout);
}

bool LDspDllConnection::AttachFirst(LSocket& socket) {
    std::uint32_t address = 0;
    std::int32_t port = 0;
    if (!socket.GetPeer(address, port)) {
        archive_.SetError("Connection failed!", 0);
        return false;
    }
    peer_ = address;
    archive_.Attach(socket);
    state_ = 1;
    return true;
}

void LDspDllConnection::AttachSecond(LSocket& socket) {
    // The archive lets go of the handshake socket, its last user, which closes it.
    archive_.Attach(socket);
}

void LDspDllConnection::Abort() {
    state_ = 0;
    archive_.Close(kLTrue);
    // The archive must not keep pointers into a block it no longer holds a reference to.
    archive_.SetReadBuffer(nullptr, 0);
    archive_.SetWriteBuffer(nullptr, 0);
    buffer_.Reset();
}

CError LDspDllConnection::Request(std::int32_t wait, bool suppressReply) {
    CError reply;
    if (suppressReply) {
        archive_.FlushNoReply();
    } else {
        archive_.FlushRequest();
        // One wait for the whole reply, its results included: a controller that trickles it
        // must not hold the call (and every caller waiting for the API's lock) any longer. A
        // negative command time-out goes to the controller as given, but cannot shorten it.
        std::int32_t ticks = AddTimeouts(std::max(wait, 0), kIdleTimeout);
        if (replyLimit_) {
            ticks = std::min(ticks, replyLimit_->Left());
        }
        replyDeadline_ = TickDeadline(ticks);
        archive_.StartReplyWait(ticks);
        reply.Read(archive_);
    }
    if (archive_.IsError()) {
        reply = archive_.GetError();
        Abort();
    }
    return reply;
}

void LDspDllConnection::StartCommand() {
    replyLimit_.reset();
    replyDeadline_.reset();
}

bool LDspDllConnection::TakeError(CError& reply) {
    if (reply.IsError()) {
        return true;
    }
    if (archive_.IsError()) {
        reply = archive_.GetError();
        Abort();
        return true;
    }
    return false;
}

bool LDspDllConnection::Usable(CError& reply) {
    if (IsOpen() && !archive_.IsError()) {
        return true;
    }
    reply = archive_.IsError() ? archive_.GetError() : CError("Cannot connect to DSP!", 0);
    Abort();
    return false;
}

}  // namespace hsdsp
