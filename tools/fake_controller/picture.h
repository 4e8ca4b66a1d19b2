// One picture as an upload carries it, field by field as it arrived.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::fake_controller {

struct PicturePoint {
    std::uint16_t status = 0;  // bits 0..5 palette index, bits 13..15 pen
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;

    bool operator==(const PicturePoint&) const = default;
};

struct Picture {
    std::int32_t pairFirst = 0;
    std::int32_t pairSecond = 0;
    std::int32_t pointCount = 0;
    std::uint8_t withColours = 0;  // the truth byte as sent
    std::string name;
    std::int32_t extra = 0;
    // flags, reserved, pen mask, reserved, reserved
    std::array<std::uint16_t, 5> header{};
    std::vector<PicturePoint> points;
    // (0, hue, saturation, value) per point, when the upload carries colours
    std::vector<std::array<std::uint8_t, 4>> colours;

    bool operator==(const Picture&) const = default;
};

}  // namespace qv::fake_controller
