// Pixel formats of host textures: layout, and conversion through RGBA floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CPlusPlus_Common.h"

namespace qv::host {

struct PixelLayout {
    int channels = 0;         // stored channels per pixel
    int bytesPerChannel = 0;  // 1, 2 or 4
    bool isFloat = false;
    size_t bytesPerPixel() const { return static_cast<size_t>(channels * bytesPerChannel); }
};

// Empty for Invalid and for codes the host does not know.
std::optional<PixelLayout> pixelLayout(TD::OP_PixelFormat format);

// Pixels as RGBA floats (4 per pixel; missing colour channels 0, missing alpha 1).
std::vector<float> decodePixels(TD::OP_PixelFormat format, std::span<const std::byte> bytes,
                                size_t pixelCount);
std::vector<std::byte> encodePixels(TD::OP_PixelFormat format, std::span<const float> rgba,
                                    size_t pixelCount);

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t bits);

}  // namespace qv::host
