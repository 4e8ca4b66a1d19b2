// Pixel formats of host textures: layout, and conversion through RGBA floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::host {

// Texture pixel formats the host knows; Mono formats hold red only, A formats alpha only.
enum class PixelFormat {
    Invalid,
    BGRA8Fixed,
    RGBA8Fixed,
    RGBA16Fixed,
    RGBA16Float,
    RGBA32Float,
    Mono8Fixed,
    Mono16Fixed,
    Mono16Float,
    Mono32Float,
    RG8Fixed,
    RG16Fixed,
    RG16Float,
    RG32Float,
    A8Fixed,
    A16Fixed,
    A16Float,
    A32Float,
};

struct PixelLayout {
    int channels = 0;         // stored channels per pixel
    int bytesPerChannel = 0;  // 1, 2 or 4
    bool isFloat = false;
    size_t bytesPerPixel() const { return static_cast<size_t>(channels * bytesPerChannel); }
};

// Empty for Invalid.
std::optional<PixelLayout> pixelLayout(PixelFormat format);

// Pixels as RGBA floats (4 per pixel; missing colour channels 0, missing alpha 1).
std::vector<float> decodePixels(PixelFormat format, std::span<const std::byte> bytes,
                                size_t pixelCount);
std::vector<std::byte> encodePixels(PixelFormat format, std::span<const float> rgba,
                                    size_t pixelCount);

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t bits);

}  // namespace qv::host
