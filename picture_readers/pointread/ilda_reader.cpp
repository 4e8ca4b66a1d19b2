/*
 * Reads an ILDA file section by section: a 32-byte header, then its records, which either change a
 * projector's palette or become one frame. Indexed colours are looked up while a point is decoded,
 * so a palette section affects the frames after it and not those before. The loop ends at a
 * section with no records, at the end of the file or at the first error, and complete frames read
 * until then stay in data. Frames are appended, while the palettes start from the defaults on each
 * call.
 */
#include "picture_readers/pointread/ilda_reader.h"

#include <algorithm>
#include <array>
#include <span>

#include "picture_readers/common/big_endian.h"
#include "picture_readers/common/input_file.h"
#include "picture_readers/common/reader_messages.h"
#include "picture_readers/pointread/ilda_default_palette.h"

namespace qv::readers {
namespace {

constexpr std::array<uint8_t, 4> kMagic = {'I', 'L', 'D', 'A'};
constexpr std::size_t kHeaderRest = 28;  // header bytes after the magic
constexpr uint32_t kPaletteFormat = 2;

// Bytes per record: two per coordinate, one status byte, then one index byte or three colour
// bytes. Format 0 has 3 * 2 + 1 + 1 = 8, format 4 has 3 * 2 + 1 + 3 = 10. The caller has already
// refused format 3 and codes above 5.
std::size_t recordSize(uint32_t format) {
    switch (format) {
        case 0:
            return 8;
        case 1:
            return 6;
        case 2:
            return 3;
        case 4:
            return 10;
        default:
            return 8;  // format 5
    }
}

// Reads count records of size bytes each and hands every complete one to decode(record, i).
// Returns false when the file ends first; the records before that point are still decoded.
template <class Decode>
bool readRecords(InputFile& file, std::size_t count, std::size_t size, IldaReadMode mode,
                 std::vector<uint8_t>& buffer, Decode decode) {
    if (mode == IldaReadMode::Block) {
        // Never more than the file still holds, whatever the header claims.
        buffer.resize(
            static_cast<std::size_t>(std::min<uint64_t>(uint64_t{count} * size, file.remaining())));
        // The division drops a record that was cut off. With 4 records of 8 bytes claimed and 20
        // bytes left, 20 / 8 = 2 are decoded and the result is false.
        const std::size_t complete = file.read(buffer) / size;
        for (std::size_t i = 0; i < complete; ++i) {
            decode(buffer.data() + i * size, i);
        }
        return complete == count;
    }
    buffer.resize(size);
    for (std::size_t i = 0; i < count; ++i) {
        if (file.read(buffer) != size) {
            return false;
        }
        decode(buffer.data(), i);
    }
    return true;
}

FramePoint decodePoint(const uint8_t* record, uint32_t format, const IldaPalettes& palettes,
                       uint8_t projector) {
    FramePoint p;
    p.x = readS16BE(record);
    p.y = readS16BE(record + 2);
    const bool threeD = format == 0 || format == 4;
    // The status byte comes after the coordinates, at offset 6 with z and at offset 4 without.
    const uint8_t* rest = record + 4;
    if (threeD) {
        p.z = readS16BE(record + 4);
        rest += 2;
    }
    // Bit 0x40 alone decides: 0xBF has all the others set and is still a lit point.
    p.blanked = (rest[0] & 0x40) != 0 ? 1 : 0;
    if (format == 0 || format == 1) {
        const std::size_t slot = IldaPalettes::slot(projector, rest[1]);
        p.r = palettes.red[slot];
        p.g = palettes.green[slot];
        p.b = palettes.blue[slot];
    } else {
        // True colour is stored blue first, then green, then red.
        p.b = rest[1];
        p.g = rest[2];
        p.r = rest[3];
    }
    return p;
}

}  // namespace

// The planes are zero, thus black, until resetPalettes fills them.
IldaPalettes::IldaPalettes()
    : red(kEntries * kProjectors), green(kEntries * kProjectors), blue(kEntries * kProjectors) {}

// Builds one default palette and copies it to all 256 projectors, which also wipes out what an
// earlier file had set.
void resetPalettes(IldaData& data) {
    std::array<uint8_t, IldaPalettes::kEntries> red;
    std::array<uint8_t, IldaPalettes::kEntries> green;
    std::array<uint8_t, IldaPalettes::kEntries> blue;
    red.fill(255);
    green.fill(255);
    blue.fill(255);
    for (std::size_t entry = 0; entry < kIldaDefaultPalette.size(); ++entry) {
        red[entry] = kIldaDefaultPalette[entry].r;
        green[entry] = kIldaDefaultPalette[entry].g;
        blue[entry] = kIldaDefaultPalette[entry].b;
    }
    IldaPalettes& palettes = data.palettes;
    for (std::size_t projector = 0; projector < IldaPalettes::kProjectors; ++projector) {
        const auto at = static_cast<std::ptrdiff_t>(projector * IldaPalettes::kEntries);
        std::copy(red.begin(), red.end(), palettes.red.begin() + at);
        std::copy(green.begin(), green.end(), palettes.green.begin() + at);
        std::copy(blue.begin(), blue.end(), palettes.blue.begin() + at);
    }
}

std::string readIldaFile(IldaData& data, const std::string& path, IldaReadMode mode) {
    resetPalettes(data);
    if (path.empty()) {
        return kNoFileSpecified;
    }
    std::optional<InputFile> opened = InputFile::open(path);
    if (!opened) {
        return kCannotOpenFile;
    }
    InputFile& file = *opened;

    std::vector<uint8_t> records;
    bool headerSeen = false;
    for (;;) {
        std::array<uint8_t, 4> magic{};
        const std::size_t got = file.read(magic);
        if (got != magic.size() || magic != kMagic) {
            // Before the first header this is not an ILDA file at all; after one, the cause is
            // either a plain end or foreign bytes.
            if (!headerSeen) {
                return "No ILDA header found.";
            }
            // Fewer than four bytes means the file simply ended without an end section.
            return got < magic.size() ? std::string() : std::string(kErrorReadingFile);
        }
        headerSeen = true;

        std::array<uint8_t, kHeaderRest> header{};
        if (file.read(header) != header.size()) {
            return "Invalid ILDA header.";
        }
        // The three reserved bytes and the format code, taken as one unsigned number.
        const uint32_t format = readU32BE(header.data());
        // Stored before the check, so the caller can see a refused code. Codes from 0x80000000 up
        // become negative.
        data.format = static_cast<int32_t>(format);
        if (format == 3 || format > 5) {
            return "Unknown format.";
        }
        // Offsets count from after the magic, so 20 here is byte 24 of the section, and the
        // projector at 26 is byte 30.
        const uint16_t count = readU16BE(header.data() + 20);
        // A section without records ends the file, whatever its format; nothing behind it is read.
        if (count == 0) {
            return {};
        }
        const uint8_t projector = header[26];

        if (format == kPaletteFormat) {
            IldaPalettes& palettes = data.palettes;
            const auto setEntry = [&](const uint8_t* record, std::size_t i) {
                // Surplus records are consumed but ignored. Without this test the cast would wrap,
                // and record 256 would overwrite entry 0.
                if (i < IldaPalettes::kEntries) {
                    const std::size_t slot = IldaPalettes::slot(projector, static_cast<uint8_t>(i));
                    palettes.red[slot] = record[0];
                    palettes.green[slot] = record[1];
                    palettes.blue[slot] = record[2];
                }
            };
            if (!readRecords(file, count, recordSize(format), mode, records, setEntry)) {
                return "Invalid data section (Format 2).";
            }
            continue;
        }

        FrameRecord frame;
        // The count comes from the file, so the reservation is also limited by what the file can
        // hold: with 80 bytes left in format 5, at most 80 / 8 = 10 points.
        frame.points.reserve(static_cast<std::size_t>(
            std::min<uint64_t>({count, kMaxFramePoints, file.remaining() / recordSize(format)})));
        const auto addPoint = [&](const uint8_t* record, std::size_t i) {
            // Points over the limit are still read, which leaves the file at the next header.
            if (i < kMaxFramePoints) {
                frame.points.push_back(decodePoint(record, format, data.palettes, projector));
            }
        };
        if (!readRecords(file, count, recordSize(format), mode, records, addPoint)) {
            // Returns before the push_back, so a frame that was cut off is not kept. Entries
            // already set by a broken palette section do stay.
            return "Invalid data section (Format " + std::to_string(format) + ").";
        }
        data.frames.push_back(std::move(frame));
    }
}

}  // namespace qv::readers
