// Reads the controller's wire encodings from a byte stream that arrives piece by piece. The
// fake's own decoder, independent of the client library's. The first failure (input ended,
// a count out of bounds) sticks: later reads answer 0 and pull nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qv::fake_controller {

class WireReader {
  public:
    // Fills the span with more input and answers how many bytes it gave; 0 when the input
    // has ended (closed, failed or stopped).
    using Pull = std::function<std::size_t(std::span<std::uint8_t>)>;

    explicit WireReader(std::span<const std::uint8_t> bytes);
    explicit WireReader(Pull pull);

    // True when another byte is there or arrives; false at the end of the input.
    bool more();

    std::uint8_t u8() { return static_cast<std::uint8_t>(bigEndian(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(bigEndian(2)); }
    std::int32_t i32();
    float f32();
    double f64();
    std::int32_t compact();
    // A counted text; a count below 0 or above maximum fails the reader.
    std::string text(std::size_t maximum);
    std::vector<std::uint8_t> bytes(std::size_t count);

    void fail(std::string why);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // The bytes read since the last call (or since construction).
    std::vector<std::uint8_t> takeConsumed();
    // Bytes received but not read yet.
    std::size_t buffered() const { return buffer_.size() - position_; }

  private:
    // Inline, as the numbers below: a picture is read a word at a time.
    bool need(std::size_t count) { return !failed() && (buffered() >= count || pullUntil(count)); }
    // Pulls until count bytes are buffered; false (the reader failed) when the input ends first.
    bool pullUntil(std::size_t count);
    // The next count bytes as one big-endian number; 0 (nothing consumed) when they are missing.
    std::uint64_t bigEndian(std::size_t count) {
        if (!need(count))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = value << 8 | buffer_[position_++];
        return value;
    }
    // Appends what the pull gives into room more bytes; 0 when the input has ended.
    std::size_t pullMore(std::size_t room);

    Pull pull_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::string failure_;
};

}  // namespace qv::fake_controller
