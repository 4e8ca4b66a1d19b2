// One decoded frame of a picture file, as both readers hand it to the geometry conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::readers {

// Readers drop the points of a frame beyond this many.
inline constexpr std::size_t kMaxFramePoints = 32768;

struct FramePoint {
    int16_t x = 0;  // file units; full scale is +-32768
    int16_t y = 0;
    int16_t z = 0;
    uint8_t blanked = 0;  // 1: the beam is off at this point
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t holdCount = 1;  // picture files only: how often the controller repeats the point

    bool operator==(const FramePoint&) const = default;
};

struct FrameRecord {
    std::vector<FramePoint> points;

    bool operator==(const FrameRecord&) const = default;
};

}  // namespace qv::readers
