// A controller's reply read by the wire rules alone, apart from the library's archive: big-endian
// words, doubles as two 32-bit words high word first, the compact integer and texts. A read
// that finds too few bytes marks the reply cut (the client sees a time-out) and every later read
// of it gives 0; a text of negative length marks it invalid.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qv::fuzz {

class WireReplyReader {
  public:
    explicit WireReplyReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Cut short or invalid: the client's archive holds an error.
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    std::uint8_t u8() { return static_cast<std::uint8_t>(word(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(word(2)); }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(word(4))); }
    float f32() { return std::bit_cast<float>(static_cast<std::uint32_t>(word(4))); }
    double f64() {
        const std::uint64_t high = word(4);
        return std::bit_cast<double>(high << 32 | word(4));
    }
    // One byte up to 253; 254 then an unsigned 16-bit word; 255 then a signed 32-bit word.
    std::int32_t compact() {
        const std::uint8_t first = u8();
        if (first == 254) {
            return u16();
        }
        if (first == 255) {
            return i32();
        }
        return first;
    }
    std::string text() {
        const std::int32_t n = compact();
        if (n < 0) {
            failed_ = true;
        }
        if (failed_ || static_cast<std::size_t>(n) > bytes_.size() - at_) {
            failed_ = true;
            return {};
        }
        const std::string out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                              bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += static_cast<std::size_t>(n);
        return out;
    }

  private:
    std::uint64_t word(std::size_t size) {
        if (failed_ || bytes_.size() - at_ < size) {
            failed_ = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = value << 8 | bytes_[at_ + i];
        }
        at_ += size;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace qv::fuzz
