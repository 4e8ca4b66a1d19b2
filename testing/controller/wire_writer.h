// The controller encodings written out byte by byte, independently of the archive: the
// expected bytes of the archive's writes and the input of its reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace hsdsp::testing {

class WireWriter {
  public:
    WireWriter& U8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    WireWriter& U16(std::uint16_t value) { return U8(value >> 8).U8(value & 0xFF); }
    WireWriter& U32(std::uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
    WireWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    WireWriter& Bytes(std::initializer_list<std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    // One byte up to 253; 254 and a 16-bit word up to 65535; else 255 and a 32-bit word.
    WireWriter& Compact(std::int32_t value) {
        if (value >= 0 && value <= 253) {
            return U8(static_cast<std::uint8_t>(value));
        }
        if (value >= 0 && value <= 0xFFFF) {
            return U8(254).U16(static_cast<std::uint16_t>(value));
        }
        return U8(255).I32(value);
    }
    WireWriter& Text(std::string_view text) {
        Compact(static_cast<std::int32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // An error object: the severity, then code and text unless the severity is 0.
    WireWriter& Error(std::int32_t severity, std::int32_t code, std::string_view text) {
        Compact(severity);
        return severity == 0 ? *this : Compact(code).Text(text);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace hsdsp::testing
