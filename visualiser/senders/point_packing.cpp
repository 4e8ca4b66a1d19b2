#include "visualiser/senders/point_packing.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace qv {

namespace {

// Each packing makes one point's bytes as a little-endian word, its first byte lowest, from
// the point as a word of the same kind: x low byte first, then x high, y low, y high, r, g, b
// (the top byte is not used). The points are written a word at a time, each overlapping the
// next point's place, which that point then overwrites; only the last is written byte by byte,
// so nothing lands behind it.

// Where a PackedPoint lies in memory as that word, it is read in one load.
constexpr bool kPointIsWord = std::endian::native == std::endian::little &&
                              sizeof(PackedPoint) == 8 && offsetof(PackedPoint, x) == 0 &&
                              offsetof(PackedPoint, y) == 2 && offsetof(PackedPoint, r) == 4 &&
                              offsetof(PackedPoint, g) == 5 && offsetof(PackedPoint, b) == 6;

std::uint64_t wordOf(const PackedPoint& p) {
    if constexpr (kPointIsWord) {
        std::uint64_t w;
        std::memcpy(&w, &p, sizeof w);
        return w;
    } else {
        return std::uint64_t{static_cast<std::uint16_t>(p.x)} |
               std::uint64_t{static_cast<std::uint16_t>(p.y)} << 16 | std::uint64_t{p.r} << 32 |
               std::uint64_t{p.g} << 40 | std::uint64_t{p.b} << 48;
    }
}

// x and y as words with their 4 lowest bits cleared; r, g, b.
std::uint64_t glimpse(std::uint64_t w) {
    return w & 0x00FFFFFF'FFF0FFF0u;
}

// As glimpse, each colour c as (c & 0xFC) | (c >> 6).
std::uint64_t depence(std::uint64_t w) {
    const std::uint64_t g = glimpse(w);
    return (g & 0x00FCFCFC'FFFFFFFFu) | ((g >> 6) & 0x00030303'00000000u);
}

// x complemented after its 4 lowest bits are cleared, y as glimpse; a 5-6-5 colour word.
std::uint64_t lightConverse(std::uint64_t w) {
    const std::uint64_t r = (w >> 32) & 0xFFu;
    const std::uint64_t g = (w >> 40) & 0xFFu;
    const std::uint64_t b = (w >> 48) & 0xFFu;
    const std::uint64_t color = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    return ((~w | 0x000Fu) & 0xFFFFu) | (w & 0xFFF00000u) | color << 32;
}

// x high, y high, bits 7..4 of x then of y; r, g, b.
std::uint64_t capture(std::uint64_t w) {
    return ((w >> 8) & 0xFFu) | ((w >> 16) & 0xFF00u) | ((w & 0xF0u) | ((w >> 20) & 0x0Fu)) << 16 |
           ((w >> 32) & 0xFFFFFFu) << 24;
}

void storeBytes(std::uint8_t* at, std::uint64_t word, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        at[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

template <std::size_t Bytes, std::uint64_t (*Pack)(std::uint64_t)>
void packAll(std::span<const PackedPoint> points, std::uint8_t* o) {
    if (points.empty())
        return;
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i < last; ++i, o += Bytes) {
        const std::uint64_t word = Pack(wordOf(points[i]));
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(o, &word, sizeof word);
        } else {
            storeBytes(o, word, Bytes);
        }
    }
    storeBytes(o, Pack(wordOf(points[last])), Bytes);
}

}  // namespace

void packPoints(PointPacking packing, std::span<const PackedPoint> points,
                std::span<std::uint8_t> out) {
    switch (packing) {
        case PointPacking::glimpse:
            return packAll<7, glimpse>(points, out.data());
        case PointPacking::depence:
            return packAll<7, depence>(points, out.data());
        case PointPacking::lightConverse:
            return packAll<6, lightConverse>(points, out.data());
        case PointPacking::capture:
            return packAll<6, capture>(points, out.data());
    }
}

std::size_t dweltCount(std::span<const PackedPoint> points, std::size_t dwell) {
    return points.empty() ? 0 : points.size() + 2 * dwell;
}

void packDwelt(PointPacking packing, std::span<const PackedPoint> points, std::size_t dwell,
               std::size_t begin, std::size_t count, std::span<std::uint8_t> out) {
    if (points.empty() || count == 0)
        return;
    const std::size_t size = packedPointBytes(packing);
    const std::size_t n = points.size();
    std::uint8_t* o = out.data();
    // One blanked point packed, then copied into each place it dwells at.
    const auto dwellAt = [&](const PackedPoint& at, std::size_t places) {
        std::uint8_t blank[8];
        packPoints(packing, std::span(&at, 1), blank);
        for (std::size_t i = 0; i < places; ++i, o += size)
            std::memcpy(o, blank, size);
    };
    const std::size_t end = begin + count;
    if (begin < dwell) {
        const PackedPoint& first = points.front();
        dwellAt(PackedPoint(first.x, first.y, 0, 0, 0), std::min(end, dwell) - begin);
    }
    const std::size_t from = std::clamp(begin, dwell, dwell + n);
    const std::size_t to = std::clamp(end, dwell, dwell + n);
    if (from < to) {
        packPoints(packing, points.subspan(from - dwell, to - from),
                   std::span(o, (to - from) * size));
        o += (to - from) * size;
    }
    if (end > dwell + n) {
        const PackedPoint& last = points.back();
        dwellAt(PackedPoint(last.x, last.y, 0, 0, 0), end - std::max(begin, dwell + n));
    }
}

}  // namespace qv
