/*
 * Gives the typed archive its byte stream on a socket, looping over partial receives and sends.
 * How long a receive may wait comes from ReadWait. Each raw write ends a running reply deadline,
 * so a request has to be flushed before StartReplyWait is called.
 */
#include "controller/system/l_archive_socket.h"

#include <algorithm>

namespace hsdsp {

LArchiveSocket::~LArchiveSocket() {
    FlushWrite();
}

void LArchiveSocket::SetTimeout(std::int32_t ticks) {
    timeout_ = std::max(ticks, 0);
    replyDeadline_.reset();
}

void LArchiveSocket::StartReplyWait(std::int32_t ticks) {
    replyDeadline_.emplace(ticks);
}

std::int32_t LArchiveSocket::ReadWait() const {
    if (IsError()) {
        return 0;
    }
    return replyDeadline_ ? replyDeadline_->Left() : timeout_;
}

void LArchiveSocket::Attach(LSocket& socket) {
    // Comes first, while socket_ is still the old one, because the flush inside sends through it.
    StartNewStream();
    replyDeadline_.reset();
    socket_.Attach(socket);
}

void LArchiveSocket::FlushRequest() {
    FlushWrite();
    socket_.Flush(0);
}

void LArchiveSocket::FlushNoReply() {
    FlushWrite();
    socket_.FlushLater();
}

LBool LArchiveSocket::Close(LBool force) {
    FlushRequest();
    socket_.Close(force);
    return ToLBool(!IsError());
}

void LArchiveSocket::SetSocketError() {
    SetError(socket_.GetStatusText(), 0);
}

std::int32_t LArchiveSocket::UnbufferedReadRaw(void* buffer, std::int32_t minimum,
                                               std::int32_t maximum) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::int32_t got = 0;
    do {
        // A wait of 0 still takes what is pending: a peer that streams faster than it is read
        // would keep an expired reply going.
        if (minimum > 0 && replyDeadline_ && replyDeadline_->Left() == 0) {
            SetError("UnbufferedReadRaw: Timeout!", 0);
            return got;
        }
        // A minimum of 0 only looks at what is there.
        const std::int32_t n = socket_.Receive(bytes + got, minimum > 0 ? 1 : 0, maximum - got,
                                               ReadWait(), receiveOptions_);
        if (n < 0) {
            SetSocketError();
            return got;
        }
        if (n == 0) {
            // Nothing came within the wait. That is a time-out if bytes are still required, but
            // not for a minimum of 0.
            if (got < minimum)
                SetError("UnbufferedReadRaw: Timeout!", 0);
            return got;
        }
        // Each receive asks for one byte at least, so the deadline is checked again between
        // arrivals: a minimum of 4 that comes as 1 and 3 bytes takes two rounds.
        got += n;
    } while (got < minimum && got < maximum);
    return got;
}

std::int32_t LArchiveSocket::UnbufferedWriteRaw(const void* data, std::int32_t length) {
    // A new request: the last reply is over.
    replyDeadline_.reset();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int32_t sent = 0;
    while (length > 0) {
        // Each send gets the full time-out again, so a long block may take longer in total as long
        // as some bytes keep leaving.
        const std::int32_t c = socket_.Send(bytes + sent, length, timeout_, sendOptions_);
        if (c < 0) {
            SetSocketError();
            // The partial count lets the position cover what did go out.
            return sent;
        }
        if (c == 0) {
            SetError("UnbufferedWriteRaw: Timeout!", 0);
            return sent;
        }
        sent += c;
        length -= c;
    }
    return sent;
}

bool LArchiveSocket::DiscardPendingInput() {
    DiscardBuffered();
    // Bounded, so that a peer that never stops sending cannot hold the request back.
    std::uint8_t scrap[1024];
    for (std::int32_t dropped = 0; dropped < kMostDiscarded;) {
        const std::int32_t n =
            socket_.Receive(scrap, 0, static_cast<std::int32_t>(sizeof scrap), 0, receiveOptions_);
        // Nothing waiting and a failed receive both end the loop here, and no error is set.
        if (n <= 0) {
            return true;
        }
        // These bytes never reach total_, so the position does not include them.
        dropped += n;
    }
    return false;
}

}  // namespace hsdsp
