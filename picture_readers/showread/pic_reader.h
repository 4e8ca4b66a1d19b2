// Reader of the controller's picture files: a big-endian header, extension chunks (one of
// them the colours) and 8-byte points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pic_words.h"
#include "picture_readers/common/frame_record.h"

namespace qv::readers {

struct RgbBytes {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    bool operator==(const RgbBytes&) const = default;
};

// The most a 16-bit point count can declare.
inline constexpr std::size_t kMaxPicPoints = 65535;

struct PicData {
    std::vector<FrameRecord> frames;
    // Reused by every load; sized on the first one (about 1 MB, so never on the stack or
    // inside the operator object).
    std::vector<uint8_t> pointBuffer;
    std::vector<uint8_t> colorBuffer;
};

// Hue on a scale where 239 is a full turn; saturation and value 0 to 255.
RgbBytes hsvToRgb(uint8_t hue, uint8_t saturation, uint8_t value);

// The controller's palette for status-word colour indices 0 to 63.
RgbBytes builtInPicColor(std::size_t index);

// Reads the picture at a UTF-8 path and appends its frame; returns an empty text on success,
// otherwise the reason.
std::string readPicFile(PicData& data, const std::string& path);

// Turns the first count points of the buffers into a frame and appends it.
void buildPicFrame(PicData& data, std::size_t count, bool colorsPresent);

}  // namespace qv::readers
