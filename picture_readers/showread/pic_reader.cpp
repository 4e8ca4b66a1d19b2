/*
 * Loading runs strictly front to back: the header, the extension area chunk by chunk, then the
 * point records, which are turned into one FrameRecord. An empty string means success and any
 * other result is the message to show. The frame is appended only after everything has been read,
 * so a failed load adds none, though the raw buffers may already have been changed. Colours come
 * from a colour chunk if a long enough one was found, otherwise from the built-in palette by the
 * index in each point's status word.
 */
#include "picture_readers/showread/pic_reader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "picture_readers/common/big_endian.h"
#include "picture_readers/common/input_file.h"
#include "picture_readers/common/reader_messages.h"
#include "picture_readers/showread/extension_window.h"

namespace qv::readers {
namespace {

// The fields used are big-endian: the kind at offset 0, the point count at 6 and the extension
// length at 10, whose four bytes end the header.
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr uint16_t kFirstKnownKind = 4;
constexpr uint32_t kColorChunk = 2;
constexpr const char* kUnknownFileFormat = "Unknown file format.";
// A picture's extension area carries its colours and a few other chunks. The walk stops
// here, so that a file of gigabytes of tiny chunks (a sparse one costs a few kilobytes of
// disk) is refused in a fraction of a second instead of being walked 8 bytes at a time.
constexpr std::size_t kMostExtensionChunks = std::size_t{1} << 17;

constexpr std::array<RgbBytes, 16> kPaletteStart = {{
    {255, 255, 255},
    {255, 128, 128},
    {128, 255, 128},
    {128, 128, 255},
    {255, 0, 0},
    {255, 128, 0},
    {255, 255, 0},
    {128, 255, 0},
    {0, 255, 0},
    {0, 255, 128},
    {0, 255, 255},
    {0, 128, 255},
    {0, 0, 255},
    {128, 0, 255},
    {255, 0, 255},
    {255, 0, 128},
}};

// Expects 0 to 1. The fraction is cut off, not rounded, so 0.5 becomes 127.
uint8_t toByte(double unit) {
    return static_cast<uint8_t>(static_cast<int>(unit * 255.0));
}

}  // namespace

// Indexes past the 16 entries give white: 4 is red, 16 is white.
RgbBytes builtInPicColor(std::size_t index) {
    return index < kPaletteStart.size() ? kPaletteStart[index] : RgbBytes{255, 255, 255};
}

// Hue runs from 0 to 239 for the full circle, saturation and value from 0 to 255. For (80, 255,
// 255) the angle is about 120.5 degrees, so the sector is 2, f about 0.008, and the result is (0,
// 255, 2).
RgbBytes hsvToRgb(uint8_t hue, uint8_t saturation, uint8_t value) {
    double h = hue / 239.0 * 360.0;
    // 239 lands on 360 and larger bytes beyond it. All become 0, which is red and keeps the sector
    // index inside the table.
    if (h >= 360.0) {
        h = 0.0;
    }
    // Greys return the value byte untouched, without a trip through floating point.
    if (saturation == 0) {
        return {value, value, value};
    }
    const int sector = static_cast<int>(h / 60.0);
    const double f = h / 60.0 - sector;
    const double s = saturation / 255.0;
    const double v = value / 255.0;
    const double p = (1.0 - s) * v;
    const double q = (1.0 - f * s) * v;
    const double t = (1.0 - (1.0 - f) * s) * v;
    // H is below 360, so the sector is 0 to 5.
    const std::array<std::array<double, 3>, 6> bySector = {
        {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}}};
    const std::array<double, 3>& rgb = bySector[static_cast<std::size_t>(sector)];
    return {toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2])};
}

// Appends to data.frames and does not clear it. pointBuffer must already hold the records, and
// colorBuffer one entry per point if colorsPresent is set.
void buildPicFrame(PicData& data, std::size_t count, bool colorsPresent) {
    FrameRecord frame;
    // Points beyond kMaxFramePoints are dropped without an error.
    const std::size_t kept = std::min(count, kMaxFramePoints);
    frame.points.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const uint8_t* word = data.pointBuffer.data() + i * pic::kPicPointSize;
        const uint16_t status = readU16BE(word + pic::kStatusOffset);
        FramePoint p;
        p.x = readS16BE(word + pic::kXOffset);
        p.y = readS16BE(word + pic::kYOffset);
        // Two's complement negation in 16 bits: -32768 stays -32768.
        p.z = static_cast<int16_t>(static_cast<uint16_t>(0u - readU16BE(word + pic::kZOffset)));
        p.blanked = pic::IsBlanked(status) ? 1 : 0;
        p.holdCount = static_cast<uint8_t>(pic::HoldCount(status));
        RgbBytes color;
        if (colorsPresent) {
            // Colours are matched to points by position: entry i belongs to point i.
            const uint8_t* c = data.colorBuffer.data() + i * pic::kPicColorSize;
            color = hsvToRgb(c[pic::kHueOffset], c[pic::kSaturationOffset], c[pic::kValueOffset]);
        } else {
            color = builtInPicColor(pic::ColorIndex(status));
        }
        p.r = color.r;
        p.g = color.g;
        p.b = color.b;
        frame.points.push_back(p);
    }
    data.frames.push_back(std::move(frame));
}

std::string readPicFile(PicData& data, const std::string& path) {
    if (path.empty()) {
        return kNoFileSpecified;
    }
    std::optional<InputFile> opened = InputFile::open(path, InputFile::Reads::direct);
    if (!opened) {
        return kCannotOpenFile;
    }
    InputFile& file = *opened;

    std::array<uint8_t, kHeaderSize> header{};
    if (file.read(header) != header.size()) {
        return "Invalid header.";
    }
    if (readU16BE(header.data()) < kFirstKnownKind) {
        return kUnknownFileFormat;
    }
    const std::size_t count = readU16BE(header.data() + 6);
    data.pointBuffer.resize(kMaxPicPoints * pic::kPicPointSize);
    data.colorBuffer.resize(kMaxPicPoints * pic::kPicColorSize);

    const uint64_t extensionLength = readU32BE(header.data() + 10);
    // Refused before the walk: a sparse file can announce gigabytes of empty chunks.
    if (extensionLength > file.remaining()) {
        return kUnknownFileFormat;
    }
    ExtensionWindow area(file, extensionLength);
    bool colorsPresent = false;
    bool unknownChunkReported = false;
    std::size_t chunks = 0;
    while (area.remaining() > 0) {
        // Up to 7 leftover bytes cannot hold a chunk header. They are passed, not refused, so that
        // the file stands at the points: an area of 20 bytes with one 8-byte body leaves 4.
        if (area.remaining() < kChunkHeaderSize) {
            if (!area.skip(area.remaining())) {
                return kUnknownFileFormat;
            }
            break;
        }
        // Chunk number 131072 is still accepted, the next one ends the load.
        if (++chunks > kMostExtensionChunks) {
            return kUnknownFileFormat;
        }
        std::array<uint8_t, kChunkHeaderSize> chunk{};
        if (!area.take(chunk)) {
            return kUnknownFileFormat;
        }
        const uint32_t id = readU32BE(chunk.data());
        uint64_t body = readU32BE(chunk.data() + 4);
        // The length comes from the file, so it is checked against the area before anything is
        // taken or skipped.
        if (body > area.remaining()) {
            return kUnknownFileFormat;
        }
        if (id != kColorChunk) {
            // Once per load: a file of many small unknown chunks must not flood the stream.
            if (!unknownChunkReported) {
                std::fputs("Unknown Extension Chunk!\n", stderr);
                std::fflush(stderr);
                unknownChunkReported = true;
            }
        } else if (body >= count * pic::kPicColorSize) {
            // A colour chunk too short for all points never gets here and is passed like an
            // unknown one, leaving the palette in use. If several are long enough, the last one
            // wins.
            const std::size_t colorBytes = count * pic::kPicColorSize;
            if (!area.take(std::span(data.colorBuffer.data(), colorBytes))) {
                return kUnknownFileFormat;
            }
            body -= colorBytes;
            colorsPresent = true;
        }
        // Passes whatever the branches above left: the whole body of an unknown chunk, or the
        // surplus after the colours. The next header starts right behind it.
        if (!area.skip(body)) {
            return kUnknownFileFormat;
        }
    }

    const std::size_t pointBytes = count * pic::kPicPointSize;
    // No seek is needed, because the walk has used up exactly the extension area. Fewer bytes than
    // the header's count calls for fail the load, so no partial frame is built.
    if (file.read(std::span(data.pointBuffer.data(), pointBytes)) != pointBytes) {
        return kUnknownFileFormat;
    }
    buildPicFrame(data, count, colorsPresent);
    return {};
}

}  // namespace qv::readers
