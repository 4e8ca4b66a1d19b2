/*
 * Plays a byte stream from memory to the archive's buffer code. Reads take bytes from input_ at
 * next_ onwards, writes append to written_ until the write limit is used up, and both raise a
 * time-out error when they fall short of what was asked.
 */
#include "testing/controller/memory_archive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace hsdsp::testing {

MemoryArchive::MemoryArchive(std::vector<std::uint8_t> input) : input_(std::move(input)) {}

MemoryArchive::~MemoryArchive() {
    // Flushed here because a virtual call from the base's destructor would no longer reach this
    // class's UnbufferedWriteRaw.
    FlushWrite();
}

void MemoryArchive::Feed(std::span<const std::uint8_t> bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
}

void MemoryArchive::Attach(std::vector<std::uint8_t> input) {
    StartNewStream();
    input_ = std::move(input);
    // Unread() subtracts next_ from the input's size, so a position kept from the old stream would
    // skip bytes or wrap below zero.
    next_ = 0;
}

std::int32_t MemoryArchive::UnbufferedReadRaw(void* buffer, std::int32_t minimum,
                                              std::int32_t maximum) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t got = 0;
    do {
        // With a piece size of 3, minimum 4, maximum 10 and 20 bytes unread, two pieces are taken
        // and the answer is 6.
        std::size_t piece = std::min<std::size_t>(std::max(maximum - got, 0), Unread());
        if (pieceSize_ > 0) {
            piece = std::min<std::size_t>(piece, static_cast<std::size_t>(pieceSize_));
        }
        if (piece == 0) {
            // A read with minimum 0 is a poll, so finding nothing is no error.
            if (got < minimum) {
                SetError("UnbufferedReadRaw: Timeout!", 0);
                if (++timeouts_ > kMaxTimeouts) {
                    throw std::runtime_error("the reader keeps reading a stream that ran dry");
                }
            }
            break;
        }
        std::memcpy(out + got, input_.data() + next_, piece);
        next_ += piece;
        got += static_cast<std::int32_t>(piece);
    } while (got < minimum);
    readCalls_.push_back({minimum, maximum, got});
    return got;
}

std::int32_t MemoryArchive::UnbufferedWriteRaw(const void* data, std::int32_t length) {
    writeCalls_.push_back(length);
    std::int32_t taken = std::max(length, 0);
    // A negative limit means none. Otherwise it is a budget across calls: with 5 left, writes of 3
    // and 4 bytes take 3 and 2, and the second times out.
    if (writeLimit_ >= 0) {
        taken = std::min(taken, writeLimit_);
        writeLimit_ -= taken;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    written_.insert(written_.end(), bytes, bytes + taken);
    if (taken < length) {
        SetError("UnbufferedWriteRaw: Timeout!", 0);
    }
    return taken;
}

LBool MemoryArchive::Close(LBool /*force*/) {
    FlushWrite();
    // Asked after the flush, so an error raised by it makes Close answer false.
    return ToLBool(!IsError());
}

}  // namespace hsdsp::testing
