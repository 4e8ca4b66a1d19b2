/*
 * Appends values to one growing byte vector, high byte first. Wider numbers are split in halves
 * and handed down to the narrower writers until u8() pushes single bytes; floats and doubles go
 * the same way as their bit patterns. Each method returns the writer, so calls chain and the bytes
 * stand in call order.
 */
#include "tools/fake_controller/wire_writer.h"

#include <bit>

namespace qv::fake_controller {

WireWriter& WireWriter::u8(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

WireWriter& WireWriter::u16(std::uint16_t value) {
    return u8(static_cast<std::uint8_t>(value >> 8)).u8(static_cast<std::uint8_t>(value));
}

WireWriter& WireWriter::i32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return u16(static_cast<std::uint16_t>(bits >> 16)).u16(static_cast<std::uint16_t>(bits));
}

WireWriter& WireWriter::u32(std::uint32_t value) {
    return i32(static_cast<std::int32_t>(value));
}

WireWriter& WireWriter::f32(float value) {
    return i32(std::bit_cast<std::int32_t>(value));
}

WireWriter& WireWriter::f64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // High half first: 1.0 goes out as 0x3FF00000, then 0.
    return i32(static_cast<std::int32_t>(bits >> 32)).i32(static_cast<std::int32_t>(bits));
}

WireWriter& WireWriter::compact(std::int32_t value) {
    if (value >= 0 && value <= 253)
        return u8(static_cast<std::uint8_t>(value));
    if (value >= 254 && value <= 65535)
        return u8(254).u16(static_cast<std::uint16_t>(value));
    // Negative values end up here too: -1 becomes five bytes of 255.
    return u8(255).i32(value);
}

WireWriter& WireWriter::pair(std::int32_t a, std::int32_t b) {
    return compact(a).compact(b);
}

WireWriter& WireWriter::text(std::string_view text) {
    compact(static_cast<std::int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

WireWriter& WireWriter::error(const ControllerError& error) {
    compact(error.severity);
    // With severity 0 the whole error is the single byte 0, even if a code and a text are set.
    if (error.severity != 0)
        compact(error.code).text(error.text);
    return *this;
}

WireWriter& WireWriter::raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

}  // namespace qv::fake_controller
