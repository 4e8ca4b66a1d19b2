/*
 * Acts as a connection whose incoming bytes wait in input_ and whose outgoing bytes collect in
 * sent_. Push moves the next queued reply into the input, where a later Receive finds it. Send
 * stamps the time against which Receive logs its calls, and the datagram calls run through the
 * same two paths.
 */
#include "testing/controller/memory_socket.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace hsdsp::testing {

MemorySocket::MemorySocket(std::vector<std::uint8_t> input, std::uint32_t peerAddress,
                           std::int32_t peerPort)
    : input_(std::move(input)), peerAddress_(peerAddress), peerPort_(peerPort) {}

AMem<LiSocketBase> MemorySocket::Create(std::vector<std::uint8_t> input, std::uint32_t peerAddress,
                                        std::int32_t peerPort) {
    AMem<LiSocketBase> created;
    created.AllocObject<MemorySocket>(std::move(input), peerAddress, peerPort);
    return created;
}

LBool MemorySocket::GetLocalAddress(std::uint32_t& address, std::int32_t& port) {
    address = 0x7F000001;
    port = 50000;
    return kLTrue;
}

LBool MemorySocket::GetPeerAddress(std::uint32_t& address, std::int32_t& port) {
    address = peerAddress_;
    port = peerPort_;
    return kLTrue;
}

std::int32_t MemorySocket::GetReadHandle(std::intptr_t& handle) {
    // There is no system handle behind this socket, so both the handle and the answer are -1.
    handle = -1;
    return -1;
}

std::int32_t MemorySocket::GetWriteHandle(std::intptr_t& handle) {
    handle = -1;
    return -1;
}

std::int32_t MemorySocket::GetExceptHandle(std::intptr_t& handle) {
    handle = -1;
    return -1;
}

void MemorySocket::QueueReplies(std::vector<std::vector<std::uint8_t>> replies) {
    // Push picks a reply by the total count of pushes, so the queue must be set before the first
    // Push for its first entry to be used.
    queued_ = std::move(replies);
}

LBool MemorySocket::Push(std::int32_t) {
    // Pushes beyond the queue still succeed and count, but add no input: with two replies, the
    // third push brings nothing.
    if (static_cast<std::size_t>(pushes_) < queued_.size()) {
        const std::vector<std::uint8_t>& reply = queued_[static_cast<std::size_t>(pushes_)];
        input_.insert(input_.end(), reply.begin(), reply.end());
    }
    ++pushes_;
    return kLTrue;
}

std::int32_t MemorySocket::Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                   std::int32_t timeout, std::int32_t /*options*/) {
    using std::chrono::milliseconds;
    const auto now = std::chrono::steady_clock::now();
    // Logged before any wait or early return, so polls and time-outs appear too. Until the first
    // Send, the time runs from the socket's construction.
    receiveCalls_.push_back(
        {timeout, std::chrono::duration_cast<milliseconds>(now - lastSend_).count()});
    std::size_t piece = std::min<std::size_t>(std::max(maximum, 0), Unread());
    if (pieceSize_ > 0) {
        piece = std::min<std::size_t>(piece, static_cast<std::size_t>(pieceSize_));
    }
    // The time-out counts in units of 10 ms. With 50 ms per byte, a time-out of 3 sleeps 30 ms and
    // answers 0, leaving the byte unread; a time-out of 5 sleeps 50 ms and delivers one byte. A
    // dry input skips this and answers at once.
    if (trickle_ > milliseconds(0) && piece > 0) {
        // The next byte comes after the wait, or the read times out first.
        if (milliseconds(std::int64_t{timeout} * 10) < trickle_) {
            std::this_thread::sleep_for(milliseconds(std::int64_t{timeout} * 10));
            return 0;
        }
        std::this_thread::sleep_for(trickle_);
        piece = 1;
    }
    if (piece == 0) {
        // Only a read that asked for at least one byte counts as dry; a minimum of 0 is a poll.
        if (minimum > 0) {
            ++dryReads_;
        }
        return 0;
    }
    // The piece may be smaller than minimum, so a caller that needs more has to read again.
    std::memcpy(buffer, input_.data() + next_, piece);
    next_ += piece;
    return static_cast<std::int32_t>(piece);
}

std::int32_t MemorySocket::ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                       std::int32_t timeout, std::int32_t options,
                                       std::uint32_t& address, std::int32_t& port) {
    // Filled in even when the receive below answers 0.
    address = peerAddress_;
    port = peerPort_;
    return Receive(buffer, minimum, maximum, timeout, options);
}

std::int32_t MemorySocket::Send(const void* data, std::int32_t length, std::int32_t /*timeout*/,
                                std::int32_t /*options*/) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A negative length is taken as 0; otherwise the range would end before it begins.
    sent_.insert(sent_.end(), bytes, bytes + std::max(length, 0));
    lastSend_ = std::chrono::steady_clock::now();
    return std::max(length, 0);
}

std::int32_t MemorySocket::SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                                  std::int32_t options, std::uint32_t /*address*/,
                                  std::int32_t /*port*/) {
    return Send(data, length, timeout, options);
}

}  // namespace hsdsp::testing
