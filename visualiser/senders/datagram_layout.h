// Byte layouts of the five visualiser programs' datagrams. Multi-byte fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

enum class PointPacking {
    glimpse,        // x, y as words with the low nibble cleared; r, g, b
    depence,        // as glimpse, each colour c as (c & 0xFC) | (c >> 6)
    lightConverse,  // complemented x, y as glimpse; a 5-6-5 colour word
    capture,        // x high, y high, x and y bits 7..4; r, g, b
};

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);
inline constexpr std::size_t kMaxPacketsPerFrame = 254;

struct DatagramLayout {
    // Empty: the group "239.255.<stream>.<packet number>".
    std::string_view address;
    std::uint16_t port;
    std::size_t size;
    std::size_t pointsPerDatagram;
    std::size_t bytesPerPoint;
    PointPacking packing;
    std::string_view headerText;  // from byte 0
    std::size_t markerOffset;     // one more fixed byte
    std::uint8_t markerValue;
    std::size_t keyOffset;  // scrambling starts right behind the key
    std::size_t crcOffset;
    std::size_t crcFrom;  // the CRC-32 covers from here to the end
    std::size_t timeStampOffset;
    std::size_t nameOffset;
    std::size_t nameWidth;
    std::size_t streamOffset;
    std::size_t counterOffset;
    std::size_t packetOffset;
    std::size_t packetCountOffset;
    std::size_t pointCountOffset;
    std::size_t rateOffset;
    std::size_t firstPointOffset;
    std::uint32_t keyMask;
    std::uint32_t keyIncrement;  // added to the key after every 4 scrambled bytes
};

inline constexpr std::uint32_t kQVGlimpseKeyIncrement = 0x9E3779B9u;
inline constexpr DatagramLayout kQVGlimpseLayout{
    .address = "127.0.0.1",
    .port = 8300,
    .size = 1470,
    .pointsPerDatagram = 204,
    .bytesPerPoint = 7,
    .packing = PointPacking::glimpse,
    .headerText = "QV.glimpse",
    .markerOffset = 11,
    .markerValue = 1,
    .keyOffset = 12,
    .crcOffset = 16,
    .crcFrom = 20,
    .timeStampOffset = kNoField,
    .nameOffset = 20,
    .nameWidth = 16,
    .streamOffset = 36,
    .counterOffset = 37,
    .packetOffset = 38,
    .packetCountOffset = 39,
    .pointCountOffset = 40,
    .rateOffset = 41,
    .firstPointOffset = 42,
    .keyMask = 0xFFFFFFFFu,
    .keyIncrement = kQVGlimpseKeyIncrement,
};

// LightConverse keeps one key for the whole datagram.
inline constexpr DatagramLayout kLightConverseLayout{
    .address = "",
    .port = 5568,
    .size = 1472,
    .pointsPerDatagram = 234,
    .bytesPerPoint = 6,
    .packing = PointPacking::lightConverse,
    .headerText = "DSP-LIGHTCONVERSE V1.0",
    .markerOffset = 63,
    .markerValue = 0x6F,
    .keyOffset = 32,
    .crcOffset = 59,
    .crcFrom = 64,
    .timeStampOffset = 36,
    .nameOffset = 40,
    .nameWidth = 15,
    .streamOffset = 55,
    .counterOffset = 56,
    .packetOffset = 57,
    .packetCountOffset = 58,
    .pointCountOffset = 67,
    .rateOffset = kNoField,
    .firstPointOffset = 68,
    .keyMask = 0xFFFFFFFFu,
    .keyIncrement = 0,
};

inline constexpr std::uint32_t kDepenceKeyIncrement = 0x6D2B79F5u;
// Depence keys stay below 2^31.
inline constexpr DatagramLayout kDepenceLayout{
    .address = "",
    .port = 5568,
    .size = 1472,
    .pointsPerDatagram = 202,
    .bytesPerPoint = 7,
    .packing = PointPacking::depence,
    .headerText = "Helioscant DSP - V:3D",
    .markerOffset = 22,
    .markerValue = 1,
    .keyOffset = 24,
    .crcOffset = 28,
    .crcFrom = 32,
    .timeStampOffset = kNoField,
    .nameOffset = 32,
    .nameWidth = 12,
    .streamOffset = 44,
    .counterOffset = 45,
    .packetOffset = 46,
    .packetCountOffset = 47,
    .pointCountOffset = 49,
    .rateOffset = 48,
    .firstPointOffset = 52,
    .keyMask = 0x7FFFFFFFu,
    .keyIncrement = kDepenceKeyIncrement,
};

inline constexpr std::uint32_t kCaptureKeyIncrement = 0x7F4A7C15u;
inline constexpr DatagramLayout kCaptureLayout{
    .address = "239.255.0.1",
    .port = 5568,
    .size = 1472,
    .pointsPerDatagram = 235,
    .bytesPerPoint = 6,
    .packing = PointPacking::capture,
    .headerText = "Helioscant DSP - Capture Polar",
    .markerOffset = 31,
    .markerValue = 1,
    .keyOffset = 32,
    .crcOffset = 36,
    .crcFrom = 40,
    .timeStampOffset = kNoField,
    .nameOffset = 40,
    .nameWidth = 12,
    .streamOffset = 52,
    .counterOffset = 53,
    .packetOffset = 54,
    .packetCountOffset = 55,
    .pointCountOffset = 56,
    .rateOffset = 57,
    .firstPointOffset = 58,
    .keyMask = 0xFFFFFFFFu,
    .keyIncrement = kCaptureKeyIncrement,
};

inline constexpr std::uint32_t kWYSIWYGKeyIncrement = 0x2545F491u;
inline constexpr DatagramLayout kWYSIWYGLayout{
    .address = "239.255.1.1",
    .port = 5568,
    .size = 1472,
    .pointsPerDatagram = 236,
    .bytesPerPoint = 6,
    .packing = PointPacking::capture,
    .headerText = "Helioscant DSP - wysiwyg",
    .markerOffset = 25,
    .markerValue = 1,
    .keyOffset = 26,
    .crcOffset = 30,
    .crcFrom = 34,
    .timeStampOffset = kNoField,
    .nameOffset = 34,
    .nameWidth = 12,
    .streamOffset = 46,
    .counterOffset = 47,
    .packetOffset = 48,
    .packetCountOffset = 49,
    .pointCountOffset = 50,
    .rateOffset = 51,
    .firstPointOffset = 52,
    .keyMask = 0xFFFFFFFFu,
    .keyIncrement = kWYSIWYGKeyIncrement,
};

}  // namespace qv
