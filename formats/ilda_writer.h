// Writes ILDA files byte by byte from the format's tables, independently of the reader: the
// project's example file, and fixtures for the tests and the fuzz seeds.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::ilda_writer {

struct Record {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    bool blanked = false;
    bool last = false;
    uint8_t index = 0;  // formats 0 and 1
    uint8_t r = 0;      // formats 4 and 5
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t reservedStatusBits = 0;  // low six bits, which readers ignore
};

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// The coordinate word of a position in -1..1.
inline int16_t unitCoordinate(double v) {
    return static_cast<int16_t>(std::lround(v * 32767.0));
}

// A polyline in -1..1 coordinates for the true-colour formats, entered by a blanked move to
// its first point and drawn in one colour.
inline void appendPath(std::vector<Record>& records,
                       const std::vector<std::array<double, 2>>& points, Rgb colour) {
    Record move;
    move.x = unitCoordinate(points.front()[0]);
    move.y = unitCoordinate(points.front()[1]);
    move.blanked = true;
    records.push_back(move);
    for (const auto& p : points) {
        Record lit;
        lit.x = unitCoordinate(p[0]);
        lit.y = unitCoordinate(p[1]);
        lit.r = colour.r;
        lit.g = colour.g;
        lit.b = colour.b;
        records.push_back(lit);
    }
}

class IldaWriter {
  public:
    // A section header; formatWord is bytes 4 to 7 whole (reserved bytes and format code).
    IldaWriter& header(uint32_t formatWord, uint16_t records, uint8_t projector = 0,
                       const std::string& name = "frame") {
        bytes_.insert(bytes_.end(), {'I', 'L', 'D', 'A'});
        put32(formatWord);
        putText(name, 8);
        putText("qvtools", 8);
        put16(records);
        put16(sectionNumber_++);
        put16(0);
        bytes_.push_back(projector);
        bytes_.push_back(0);
        return *this;
    }

    IldaWriter& frame(uint8_t format, const std::vector<Record>& records, uint8_t projector = 0) {
        header(format, static_cast<uint16_t>(records.size()), projector);
        for (const Record& rec : records) {
            put16(static_cast<uint16_t>(rec.x));
            put16(static_cast<uint16_t>(rec.y));
            if (format == 0 || format == 4) {
                put16(static_cast<uint16_t>(rec.z));
            }
            bytes_.push_back(static_cast<uint8_t>((rec.last ? 0x80 : 0) | (rec.blanked ? 0x40 : 0) |
                                                  (rec.reservedStatusBits & 0x3F)));
            if (format == 0 || format == 1) {
                bytes_.push_back(rec.index);
            } else {
                bytes_.insert(bytes_.end(), {rec.b, rec.g, rec.r});
            }
        }
        return *this;
    }

    IldaWriter& palette(const std::vector<std::array<uint8_t, 3>>& colours, uint8_t projector = 0) {
        header(2, static_cast<uint16_t>(colours.size()), projector, "palette");
        for (const auto& c : colours) {
            bytes_.insert(bytes_.end(), c.begin(), c.end());
        }
        return *this;
    }

    IldaWriter& end(uint32_t formatWord = 0) { return header(formatWord, 0, 0, ""); }

    IldaWriter& raw(const std::vector<uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    void put16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
        bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    void put32(uint32_t v) {
        put16(static_cast<uint16_t>(v >> 16));
        put16(static_cast<uint16_t>(v & 0xFFFF));
    }
    void putText(const std::string& text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            bytes_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        }
    }

    std::vector<uint8_t> bytes_;
    uint16_t sectionNumber_ = 0;
};

}  // namespace qv::ilda_writer
