// Writes the controller's wire encodings: big-endian words, the compact integer, counted texts
// and the error object. The fake's own encoder, independent of the client library's.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fake_controller/controller_error.h"

namespace qv::fake_controller {

class WireWriter {
  public:
    WireWriter& u8(std::uint8_t value);
    WireWriter& u16(std::uint16_t value);
    WireWriter& i32(std::int32_t value);
    WireWriter& u32(std::uint32_t value);
    WireWriter& f32(float value);
    WireWriter& f64(double value);
    // 0..253: one byte; 254..65535: 254 and 16 bits; anything else: 255 and 32 bits.
    WireWriter& compact(std::int32_t value);
    WireWriter& pair(std::int32_t a, std::int32_t b);
    // Compact byte count, then the bytes.
    WireWriter& text(std::string_view text);
    // Compact severity; code and text only when the severity is not 0.
    WireWriter& error(const ControllerError& error);
    WireWriter& raw(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::fake_controller
