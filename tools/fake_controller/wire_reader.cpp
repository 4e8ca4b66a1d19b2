/*
 * Turns big-endian bytes into numbers and texts, whether they were all given at construction or
 * come piece by piece from a pull function. Each read first makes sure its bytes are buffered,
 * pulling as needed, and marks the reader failed when the input ends too soon. position_ parts the
 * bytes already read from those still waiting; read bytes stay in buffer_ until takeConsumed()
 * removes them.
 */
#include "tools/fake_controller/wire_reader.h"

#include <algorithm>
#include <bit>

namespace qv::fake_controller {

WireReader::WireReader(std::span<const std::uint8_t> bytes) : buffer_(bytes.begin(), bytes.end()) {}

WireReader::WireReader(Pull pull) : pull_(std::move(pull)) {}

std::size_t WireReader::pullMore(std::size_t room) {
    if (!pull_)
        return 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + room);
    const std::size_t got = pull_(std::span(buffer_).subspan(had));
    // Drops the room the pull left unfilled, so that buffered() counts real input only.
    buffer_.resize(had + got);
    // The first answer of 0 ends the input for good: the pull is never called again.
    if (got == 0)
        pull_ = nullptr;
    return got;
}

bool WireReader::pullUntil(std::size_t count) {
    while (buffered() < count) {
        // A pull may give less than it has room for, hence the loop.
        if (pullMore(std::max<std::size_t>(count - buffered(), 4096)) == 0) {
            fail("input ends " + std::to_string(count - buffered()) + " bytes early");
            return false;
        }
    }
    return true;
}

bool WireReader::more() {
    if (failed())
        return false;
    return buffered() > 0 || pullMore(4096) > 0;
}

std::int32_t WireReader::i32() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bigEndian(4)));
}

float WireReader::f32() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(4)));
}

double WireReader::f64() {
    return std::bit_cast<double>(bigEndian(8));
}

std::int32_t WireReader::compact() {
    const std::uint8_t first = u8();
    if (first == 254)
        return u16();
    if (first == 255)
        return i32();
    return first;
}

std::string WireReader::text(std::size_t maximum) {
    const std::int32_t count = compact();
    if (count < 0 || static_cast<std::size_t>(count) > maximum) {
        fail("text of " + std::to_string(count) + " bytes (at most " + std::to_string(maximum) +
             ")");
        return {};
    }
    const std::vector<std::uint8_t> read = bytes(static_cast<std::size_t>(count));
    return std::string(read.begin(), read.end());
}

std::vector<std::uint8_t> WireReader::bytes(std::size_t count) {
    if (!need(count))
        return {};
    const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    position_ += count;
    return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(count));
}

void WireReader::fail(std::string why) {
    // Keeps the first reason. An empty one is replaced, since failed() tests whether failure_ is
    // empty.
    if (!failed())
        failure_ = why.empty() ? "failed" : std::move(why);
}

std::vector<std::uint8_t> WireReader::takeConsumed() {
    const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    std::vector<std::uint8_t> consumed(buffer_.begin(), end);
    buffer_.erase(buffer_.begin(), end);
    // The unread bytes have moved to the front.
    position_ = 0;
    return consumed;
}

}  // namespace qv::fake_controller
