/*
 * Converts texture bytes to RGBA floats and back. decodePixels and encodePixels ask pixelLayout
 * for the channel count, width and number type, and channelOrder for the RGBA slot of each stored
 * channel, then leave the single values to readChannel and writeChannel. Those two use halfToFloat
 * and floatToHalf for 16-bit floats. No state is kept between calls. A new format needs a case in
 * pixelLayout, and one in channelOrder when its channels are not stored in R, G, B, A order.
 */
#include "host/pixel_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv::host {

namespace {

// Which RGBA component each stored channel holds, in storage order.
struct ChannelOrder {
    int component[4] = {0, 1, 2, 3};
};

ChannelOrder channelOrder(PixelFormat format) {
    switch (format) {
        case PixelFormat::BGRA8Fixed:
            // The first stored byte is blue, so it maps to component 2; green and alpha keep their
            // places.
            return {{2, 1, 0, 3}};
        case PixelFormat::A8Fixed:
        case PixelFormat::A16Fixed:
        case PixelFormat::A16Float:
        case PixelFormat::A32Float:
            // These formats store one channel, so only the first entry is read and the zeros after
            // it have no effect.
            return {{3, 0, 0, 0}};
        default:
            return {};
    }
}

// Values are copied out with memcpy because a channel may start at an address not aligned for its
// type.
float readChannel(const std::byte* p, const PixelLayout& layout) {
    if (layout.isFloat) {
        if (layout.bytesPerChannel == 2) {
            uint16_t bits;
            std::memcpy(&bits, p, 2);
            return halfToFloat(bits);
        }
        float value;
        std::memcpy(&value, p, 4);
        return value;
    }
    switch (layout.bytesPerChannel) {
        case 1:
            return static_cast<float>(std::to_integer<uint8_t>(*p)) / 255.0f;
        case 2: {
            uint16_t value;
            std::memcpy(&value, p, 2);
            return static_cast<float>(value) / 65535.0f;
        }
        default: {
            uint32_t value;
            std::memcpy(&value, p, 4);
            // Divides in double because a float cannot hold every 32-bit integer exactly; only the
            // result is narrowed.
            return static_cast<float>(static_cast<double>(value) / 4294967295.0);
        }
    }
}

void writeChannel(std::byte* p, const PixelLayout& layout, float value) {
    if (layout.isFloat) {
        if (layout.bytesPerChannel == 2) {
            const uint16_t bits = floatToHalf(value);
            std::memcpy(p, &bits, 2);
        } else {
            std::memcpy(p, &value, 4);
        }
        return;
    }
    // NaN has to be caught before the clamp, which would let it through, and converting NaN to an
    // integer is undefined.
    const double clamped =
        std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    // Adding 0.5 and taking the floor rounds to the nearest step: 0.5 in 8 bits gives 127.5 + 0.5
    // = 128.
    switch (layout.bytesPerChannel) {
        case 1:
            *p = static_cast<std::byte>(std::floor(clamped * 255.0 + 0.5));
            break;
        case 2: {
            const auto v = static_cast<uint16_t>(std::floor(clamped * 65535.0 + 0.5));
            std::memcpy(p, &v, 2);
            break;
        }
        default: {
            const auto v = static_cast<uint32_t>(std::floor(clamped * 4294967295.0 + 0.5));
            std::memcpy(p, &v, 4);
            break;
        }
    }
}

}  // namespace

std::optional<PixelLayout> pixelLayout(PixelFormat format) {
    switch (format) {
        case PixelFormat::BGRA8Fixed:
        case PixelFormat::RGBA8Fixed:
            return PixelLayout{4, 1, false};
        case PixelFormat::RGBA16Fixed:
            return PixelLayout{4, 2, false};
        case PixelFormat::RGBA16Float:
            return PixelLayout{4, 2, true};
        case PixelFormat::RGBA32Float:
            return PixelLayout{4, 4, true};
        case PixelFormat::Mono8Fixed:
        case PixelFormat::A8Fixed:
            return PixelLayout{1, 1, false};
        case PixelFormat::Mono16Fixed:
        case PixelFormat::A16Fixed:
            return PixelLayout{1, 2, false};
        case PixelFormat::Mono16Float:
        case PixelFormat::A16Float:
            return PixelLayout{1, 2, true};
        case PixelFormat::Mono32Float:
        case PixelFormat::A32Float:
            return PixelLayout{1, 4, true};
        case PixelFormat::RG8Fixed:
            return PixelLayout{2, 1, false};
        case PixelFormat::RG16Fixed:
            return PixelLayout{2, 2, false};
        case PixelFormat::RG16Float:
            return PixelLayout{2, 2, true};
        case PixelFormat::RG32Float:
            return PixelLayout{2, 4, true};
        default:
            return std::nullopt;
    }
}

std::vector<float> decodePixels(PixelFormat format, std::span<const std::byte> bytes,
                                size_t pixelCount) {
    // Starts as opaque black, so channels the format lacks and pixels the bytes do not cover keep
    // 0, 0, 0, 1.
    std::vector<float> rgba(pixelCount * 4, 0.0f);
    for (size_t i = 0; i < pixelCount; ++i)
        rgba[i * 4 + 3] = 1.0f;
    const auto layout = pixelLayout(format);
    if (!layout)
        return rgba;
    const ChannelOrder order = channelOrder(format);
    const size_t stride = layout->bytesPerPixel();
    // An incomplete last pixel is dropped: 10 bytes of RGBA8Fixed hold 10 / 4 = 2 pixels. This
    // bound also keeps the reads inside the span.
    const size_t available = std::min(pixelCount, bytes.size() / stride);
    for (size_t i = 0; i < available; ++i) {
        const std::byte* pixel = bytes.data() + i * stride;
        for (int c = 0; c < layout->channels; ++c) {
            rgba[i * 4 + static_cast<size_t>(order.component[c])] =
                readChannel(pixel + c * layout->bytesPerChannel, *layout);
        }
    }
    return rgba;
}

std::vector<std::byte> encodePixels(PixelFormat format, std::span<const float> rgba,
                                    size_t pixelCount) {
    const auto layout = pixelLayout(format);
    if (!layout)
        return {};
    const ChannelOrder order = channelOrder(format);
    const size_t stride = layout->bytesPerPixel();
    std::vector<std::byte> bytes(pixelCount * stride);
    // Stops at the first pixel without four floats; the rest stay zero bytes, so for a known
    // format the result has pixelCount * stride bytes whatever the input length.
    for (size_t i = 0; i < pixelCount && (i + 1) * 4 <= rgba.size(); ++i) {
        // Components the format does not store are dropped, so a Mono format keeps only red and an
        // A format only alpha.
        for (int c = 0; c < layout->channels; ++c) {
            writeChannel(bytes.data() + i * stride + c * layout->bytesPerChannel, *layout,
                         rgba[i * 4 + static_cast<size_t>(order.component[c])]);
        }
    }
    return bytes;
}

// Rounds to the nearest half, ties to the even one. Values too large become infinity and values
// too small become zero, both with their sign kept.
uint16_t floatToHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xffu;
    uint32_t mantissa = bits & 0x7fffffu;
    if (exponent == 0xffu) {  // infinity or NaN
        // A NaN must keep a nonzero mantissa or it would read as infinity; its other payload bits
        // are lost.
        return static_cast<uint16_t>(sign | 0x7c00u | (mantissa ? 0x200u : 0u));
    }
    // Moves the exponent from bias 127 to bias 15: 1.0 has exponent 127, so e is 15 and the result
    // 0x3c00.
    const int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31)
        return static_cast<uint16_t>(sign | 0x7c00u);
    if (e <= 0) {
        // Below 2^-25, less than half of the smallest half (2^-24), so nothing but zero can be
        // nearest.
        if (e < -10)
            return static_cast<uint16_t>(sign);
        // Subnormal halves have no implied leading one, so it is made explicit before the shift.
        // For 2^-24, e is -9 and the shift 23, which leaves a mantissa of 1.
        mantissa |= 0x800000u;
        const int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1fffu;
    // The carry may run from the mantissa into the exponent, which gives the next larger half.
    // 65520 lies midway above 0x7bff, which is odd, so it becomes 0x7c00, infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;  // may carry into infinity
    return static_cast<uint16_t>(sign | half);
}

float halfToFloat(uint16_t bits) {
    const uint32_t sign = (static_cast<uint32_t>(bits) & 0x8000u) << 16;
    const uint32_t exponent = (bits >> 10) & 0x1fu;
    const uint32_t mantissa = bits & 0x3ffu;
    if (exponent == 0) {
        // Zero and subnormals are mantissa * 2^-24, which a float holds exactly. Negating the
        // magnitude also keeps negative zero.
        const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -magnitude : magnitude;
    }
    if (exponent == 31) {
        return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
    }
    // 112 is the difference of the biases, 127 - 15: 0x3c00 has exponent 15, which becomes 127,
    // and so reads as 1.0.
    return std::bit_cast<float>(sign | ((exponent + 112u) << 23) | (mantissa << 13));
}

}  // namespace qv::host
