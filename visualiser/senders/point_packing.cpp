#include "visualiser/senders/point_packing.h"

namespace qv {

namespace {

std::uint8_t low(std::int16_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v));
}
std::uint8_t high(std::int16_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

std::uint8_t depenceColor(std::uint8_t c) {
    return static_cast<std::uint8_t>((c & 0xFC) | (c >> 6));
}

}  // namespace

void packPoints(PointPacking packing, std::span<const PackedPoint> points,
                std::span<std::uint8_t> out) {
    std::uint8_t* o = out.data();
    switch (packing) {
        case PointPacking::glimpse:
            for (const PackedPoint& p : points) {
                o[0] = low(p.x) & 0xF0;
                o[1] = high(p.x);
                o[2] = low(p.y) & 0xF0;
                o[3] = high(p.y);
                o[4] = p.r;
                o[5] = p.g;
                o[6] = p.b;
                o += 7;
            }
            break;
        case PointPacking::depence:
            for (const PackedPoint& p : points) {
                o[0] = low(p.x) & 0xF0;
                o[1] = high(p.x);
                o[2] = low(p.y) & 0xF0;
                o[3] = high(p.y);
                o[4] = depenceColor(p.r);
                o[5] = depenceColor(p.g);
                o[6] = depenceColor(p.b);
                o += 7;
            }
            break;
        case PointPacking::lightConverse:
            for (const PackedPoint& p : points) {
                const auto color =
                    static_cast<std::uint16_t>((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
                o[0] = static_cast<std::uint8_t>(~(low(p.x) & 0xF0));
                o[1] = static_cast<std::uint8_t>(~high(p.x));
                o[2] = low(p.y) & 0xF0;
                o[3] = high(p.y);
                o[4] = static_cast<std::uint8_t>(color);
                o[5] = static_cast<std::uint8_t>(color >> 8);
                o += 6;
            }
            break;
        case PointPacking::capture:
            for (const PackedPoint& p : points) {
                o[0] = high(p.x);
                o[1] = high(p.y);
                o[2] = static_cast<std::uint8_t>((low(p.x) & 0xF0) | (low(p.y) >> 4));
                o[3] = p.r;
                o[4] = p.g;
                o[5] = p.b;
                o += 6;
            }
            break;
    }
}

}  // namespace qv
