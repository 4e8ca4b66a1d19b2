// Big-endian fields of the picture file formats.
#pragma once

#include <cstdint>

namespace qv::readers {

inline uint16_t readU16BE(const uint8_t* p) {
    return static_cast<uint16_t>((unsigned{p[0]} << 8) | unsigned{p[1]});
}

inline int16_t readS16BE(const uint8_t* p) {
    return static_cast<int16_t>(readU16BE(p));
}

inline uint32_t readU32BE(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace qv::readers
