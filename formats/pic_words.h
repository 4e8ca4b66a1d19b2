// The point and colour words of the controller's pictures, as its picture files hold them and
// as pictures travel to a controller. Files and the wire carry the words big-endian; callers'
// point records hold them in host order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::pic {

struct PicPoint {
    std::uint16_t status = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;
};

struct PicColor {
    std::uint8_t unused = 0;
    std::uint8_t hue = 0;
    std::uint8_t saturation = 0;
    std::uint8_t value = 0;
};

inline constexpr std::size_t kPicPointSize = 8;
inline constexpr std::size_t kPicColorSize = 4;
static_assert(sizeof(PicPoint) == kPicPointSize && sizeof(PicColor) == kPicColorSize);

// Byte offsets of the words of a PicPoint and of the bytes of a PicColor.
inline constexpr std::size_t kStatusOffset = 0;
inline constexpr std::size_t kXOffset = 2;
inline constexpr std::size_t kYOffset = 4;
inline constexpr std::size_t kZOffset = 6;
inline constexpr std::size_t kHueOffset = 1;
inline constexpr std::size_t kSaturationOffset = 2;
inline constexpr std::size_t kValueOffset = 3;

// Fields of the status word. Bits 7, 8 and 12 have no meaning here.
inline constexpr std::uint16_t kColorIndexMask = 0x3F;
inline constexpr std::uint16_t kBlankedBit = 0x40;
inline constexpr unsigned kHoldCountShift = 9;
inline constexpr unsigned kPenShift = 13;

// Index into the controller's 64-colour palette.
constexpr unsigned ColorIndex(std::uint16_t status) {
    return status & kColorIndexMask;
}

constexpr bool IsBlanked(std::uint16_t status) {
    return (status & kBlankedBit) != 0;
}

// How often the point is shown: 1 to 8.
constexpr unsigned HoldCount(std::uint16_t status) {
    return ((status >> kHoldCountShift) & 7u) + 1;
}

// 0 to 7.
constexpr unsigned PenNumber(std::uint16_t status) {
    return (status >> kPenShift) & 7u;
}

constexpr std::uint16_t WithColorIndex(std::uint16_t status, unsigned index) {
    return static_cast<std::uint16_t>((status & ~kColorIndexMask) | (index & kColorIndexMask));
}

}  // namespace qv::pic
