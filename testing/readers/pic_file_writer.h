// Writes the controller's picture files byte by byte, independently of the reader: the
// readers' test fixtures and the fuzz targets' seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::testing::pic_file {

inline void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v >> 16));
    put16(out, static_cast<uint16_t>(v));
}

// An extension chunk: its id, its body length, its body.
inline std::vector<uint8_t> chunk(uint32_t id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    put32(out, id);
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Point {
    uint16_t status = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
};

// A picture file from its parts; the extension length is the extension's size and the point
// count the number of points unless given.
inline std::vector<uint8_t> picFile(const std::vector<Point>& points,
                                    const std::vector<uint8_t>& extension = {}, uint16_t kind = 4,
                                    std::optional<uint32_t> extensionLength = std::nullopt,
                                    std::optional<uint16_t> count = std::nullopt) {
    std::vector<uint8_t> out;
    put16(out, kind);
    put32(out, 0x12345678);  // not interpreted
    put16(out, count.value_or(static_cast<uint16_t>(points.size())));
    put16(out, 0xBEEF);  // not interpreted
    put32(out, extensionLength.value_or(static_cast<uint32_t>(extension.size())));
    out.insert(out.end(), extension.begin(), extension.end());
    for (const Point& p : points) {
        put16(out, p.status);
        put16(out, static_cast<uint16_t>(p.x));
        put16(out, static_cast<uint16_t>(p.y));
        put16(out, static_cast<uint16_t>(p.z));
    }
    return out;
}

// One colour record (unused byte, hue, saturation, value) per hue given, full saturation and
// value.
inline std::vector<uint8_t> colours(const std::vector<uint8_t>& hues) {
    std::vector<uint8_t> out;
    for (uint8_t h : hues) {
        out.insert(out.end(), {0xAA, h, 255, 255});
    }
    return out;
}

}  // namespace qv::testing::pic_file
