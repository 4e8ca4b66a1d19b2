/*
 * Turns sample frames into scrambled datagrams for several visualisers and hands them to the
 * environment's sink. CombinedSender::visualize checks the channel format, applies the colour
 * delay and packs the samples, then send passes the same points to each enabled target.
 * TargetSender may add dark points at both ends, splits the result into datagrams and fills each
 * from a prepared header, in the fixed order fields, points, CRC-32, key, scrambling. Targets
 * start disabled, so nothing goes out before setEnabled. Sending leaves the frame counter alone,
 * so sends without a nextFrame between them carry the same count.
 */
#include "bench/senders_first_version.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>

#include "visualiser/senders/datagram_scrambler.h"

namespace first_version {

namespace {

using qv::DatagramLayout;
using qv::PackedPoint;
using qv::PointPacking;

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 holds the CRC-32 step for one byte, and table k the effect of that byte with k zero
// bytes after it, which lets crc32 combine eight bytes at once. For example t[0][128] is
// 0xEDB88320: seven shifts bring the bit to the bottom and the eighth applies the polynomial.
constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = b;
        // 0u - (r & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1u)));
        t[0][b] = r;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t b = 0; b < 256; ++b) {
            const std::uint32_t prev = t[k - 1][b];
            t[k][b] = (prev >> 8) ^ t[0][prev & 0xFFu];
        }
    }
    return t;
}

constexpr Tables kTables = makeTables();

// Built byte by byte, so the result is little-endian on any host and p needs no alignment.
std::uint32_t load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint8_t low(std::int16_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v));
}
std::uint8_t high(std::int16_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

// Keeps the top six bits and repeats the top two in the freed low bits, so that 0 stays 0 and 255
// stays 255; 128 becomes 130.
std::uint8_t depenceColor(std::uint8_t c) {
    return static_cast<std::uint8_t>((c & 0xFC) | (c >> 6));
}

// The caller must give out room for seven bytes a point in the glimpse and depence packings and
// six in the other two. Each packing keeps only the upper 12 bits of a position.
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
                // Five bits of red, six of green and five of blue in one word, stored low byte
                // first below: pure red is 0xF800, sent as 00 F8.
                const auto color =
                    static_cast<std::uint16_t>((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
                // Only x is inverted, which mirrors it, as ~v equals -v - 1. The mask comes first,
                // so the unused low four bits go out as ones: x = 0x1234 gives CF ED.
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
                // The third byte shares the next four bits of both positions: x = 0x1234 and y =
                // 0x5678 give 12 56 37.
                o[2] = static_cast<std::uint8_t>((low(p.x) & 0xF0) | (low(p.y) >> 4));
                o[3] = p.r;
                o[4] = p.g;
                o[5] = p.b;
                o += 6;
            }
            break;
    }
}

void put32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

// A layout without a fixed address sends every packet of a stream to its own multicast group.
// Packet numbers start at 1, and so does the last part of the group.
std::string destination(const DatagramLayout& layout, std::uint8_t stream, std::size_t packet) {
    if (!layout.address.empty())
        return std::string(layout.address);
    return "239.255." + std::to_string(stream) + "." + std::to_string(packet);
}

std::uint32_t freshDeviceSeed() {
    std::random_device device;
    return device();
}

// The fallback when the seed source throws. Folding the upper half onto the lower lets all 64 bits
// of the tick affect the seed.
std::uint32_t clockSeed() {
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

// Milliseconds cut to 32 bits, so the count wraps to 0 after about 49.7 days.
std::uint32_t systemTickCount() {
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(sinceStart.count());
}

// NaN is caught first because clamp lets it through and converting it to an integer is undefined.
// The cast truncates towards zero: 0.5 gives 16383, and -1 gives -32767, so -32768 does not occur.
std::int16_t packPosition(float v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

// NaN fails the comparison and becomes 0 as well, so it cannot spread into the colour sums in
// visualize.
float positivePart(float v) {
    return v > 0.0f ? v : 0.0f;
}

std::uint8_t packColor(float v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

// Starts from all ones and returns the complement, so empty input gives 0. A length of 1454 takes
// 181 steps of eight bytes and six single ones.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t r = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        // The running value only affects the first four bytes. The first byte uses table 7 because
        // seven more follow it in the step, and the last uses table 0.
        const std::uint32_t lo = load32(p) ^ r;
        const std::uint32_t hi = load32(p + 4);
        r = kTables[7][lo & 0xFFu] ^ kTables[6][(lo >> 8) & 0xFFu] ^
            kTables[5][(lo >> 16) & 0xFFu] ^ kTables[4][lo >> 24] ^ kTables[3][hi & 0xFFu] ^
            kTables[2][(hi >> 8) & 0xFFu] ^ kTables[1][(hi >> 16) & 0xFFu] ^ kTables[0][hi >> 24];
    }
    for (; n > 0; --n, ++p)
        r = (r >> 8) ^ kTables[0][(r ^ *p) & 0xFFu];
    return ~r;
}

TargetSender::TargetSender(const DatagramLayout& layout, std::size_t dwell,
                           const std::string& sourceName, qv::SenderEnvironment environment)
    : layout_(layout),
      dwell_(dwell),
      header_(layout.size, 0),
      datagram_(layout.size, 0),
      environment_(std::move(environment)) {
    // Only empty functions get the system's seed and clock; those the caller supplied are kept.
    if (!environment_.randomSeed)
        environment_.randomSeed = freshDeviceSeed;
    if (!environment_.tickCount)
        environment_.tickCount = systemTickCount;
    std::copy(layout.headerText.begin(), layout.headerText.end(), header_.begin());
    header_[layout.markerOffset] = layout.markerValue;
    // At most nameWidth - 1 characters are copied, so a zero byte from the header's initial fill
    // always ends the name. The layout's nameWidth must therefore be at least 1.
    const std::size_t count = std::min(layout.nameWidth - 1, sourceName.size());
    std::copy_n(sourceName.begin(), count,
                header_.begin() + static_cast<std::ptrdiff_t>(layout.nameOffset));
}

void TargetSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                        std::uint8_t stream) {
    // An empty frame has no first or last point to repeat, but it still goes on to sendDatagrams,
    // which sends one datagram with no points.
    if (dwell_ == 0 || points.empty()) {
        sendDatagrams(points, rate, stream);
        return;
    }
    const PackedPoint& first = points.front();
    const PackedPoint& last = points.back();
    std::vector<PackedPoint> padded;
    padded.reserve(points.size() + 2 * dwell_);
    // Dark points hold the first position before the frame and the last one after it: with a dwell
    // of 20, 100 points become 140.
    padded.insert(padded.end(), dwell_, PackedPoint(first.x, first.y, 0, 0, 0));
    padded.insert(padded.end(), points.begin(), points.end());
    padded.insert(padded.end(), dwell_, PackedPoint(last.x, last.y, 0, 0, 0));
    sendDatagrams(padded, rate, stream);
}

void TargetSender::sendDatagrams(std::span<const PackedPoint> points, std::uint8_t rate,
                                 std::uint8_t stream) {
    const DatagramLayout& l = layout_;
    std::uint32_t seed;
    // A random device may throw when it is unavailable; the frame then goes out with a seed from
    // the clock.
    try {
        seed = environment_.randomSeed();
    } catch (...) {
        seed = clockSeed();
    }
    std::mt19937 keys(seed);

    const std::size_t per = l.pointsPerDatagram;
    // Rounds up: at 200 points a datagram, 401 points need (401 + 199) / 200 = 3. The lower bound
    // lets an empty frame send one datagram; points beyond the upper bound's capacity are dropped.
    const std::size_t packets =
        std::clamp<std::size_t>((points.size() + per - 1) / per, 1, qv::kMaxPacketsPerFrame);
    std::size_t next = 0;
    for (std::size_t p = 1; p <= packets; ++p) {
        std::uint8_t* d = datagram_.data();
        // The buffer is reused, so the full header copy also zeroes points left by the previous
        // packet. A short last packet is still sent at full size.
        std::copy(header_.begin(), header_.end(), datagram_.begin());
        if (l.timeStampOffset != qv::kNoField)
            put32(d + l.timeStampOffset, environment_.tickCount());
        const std::size_t count = std::min(per, points.size() - next);
        d[l.streamOffset] = stream;
        d[l.counterOffset] = frameCounter_;
        d[l.packetOffset] = static_cast<std::uint8_t>(p);
        d[l.packetCountOffset] = static_cast<std::uint8_t>(packets);
        d[l.pointCountOffset] = static_cast<std::uint8_t>(count);
        if (l.rateOffset != qv::kNoField)
            d[l.rateOffset] = rate;
        packPoints(l.packing, points.subspan(next, count),
                   std::span(datagram_).subspan(l.firstPointOffset));
        next += count;

        const std::span<std::uint8_t> all(datagram_);
        // The checksum covers the plain bytes, so it must follow the fields and points and come
        // before scrambling. Scrambling starts just after the four key bytes, which leaves the key
        // itself readable.
        put32(d + l.crcOffset, crc32(all.subspan(l.crcFrom)));
        const std::uint32_t key = static_cast<std::uint32_t>(keys()) & l.keyMask;
        put32(d + l.keyOffset, key);
        qv::scramble(all.subspan(l.keyOffset + 4), key, l.keyIncrement);
        environment_.sink->sendTo(all, destination(l, stream, p), l.port);
    }
}

// The map keys are the ids that setEnabled takes; 4 is not among them. Only the first target is
// given a dwell.
CombinedSender::CombinedSender(const std::string& sourceName,
                               const qv::SenderEnvironment& environment) {
    targets_.emplace(
        0, std::make_shared<TargetSender>(qv::kQVGlimpseLayout, 20, sourceName, environment));
    targets_.emplace(
        1, std::make_shared<TargetSender>(qv::kLightConverseLayout, 0, sourceName, environment));
    targets_.emplace(
        2, std::make_shared<TargetSender>(qv::kDepenceLayout, 0, sourceName, environment));
    targets_.emplace(
        3, std::make_shared<TargetSender>(qv::kCaptureLayout, 0, sourceName, environment));
    targets_.emplace(
        5, std::make_shared<TargetSender>(qv::kWYSIWYGLayout, 0, sourceName, environment));
    for (const auto& [id, target] : targets_)
        enabled_[id] = false;
}

// Unknown ids are ignored, so enabled_ has entries for existing targets only.
void CombinedSender::setEnabled(std::int32_t id, bool on) {
    if (targets_.contains(id))
        enabled_[id] = on;
}

void CombinedSender::nextFrame() {
    for (const auto& [id, target] : targets_) {
        if (enabled_[id])
            target->nextFrame();
    }
}

void CombinedSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                          std::uint8_t stream) {
    for (const auto& [id, target] : targets_) {
        if (enabled_[id])
            target->send(points, rate, stream);
    }
}

void CombinedSender::visualize(const qv::SampleFrame& frame, std::uint64_t stream,
                               double colorDelayMs) {
    const qv::ChannelFormat& format = frame.format();
    // The size test must come first, as it guards the two look-ups after it and the fixed channel
    // indexes 0 to 4 below.
    if (format.size() < 5 || format[0].group() != "XY" || format[2].group() != "RGB")
        return;
    const std::int32_t yellow = format.indexOf("Y", "");
    const std::int32_t cyan = format.indexOf("C", "");

    qv::SampleFrame delayed(qv::xyRgbFormat(), 48000);
    frame.withColorDelay(colorDelayMs, delayed);
    const std::uint64_t n = delayed.sampleCount();
    // Without this return, an empty frame would still send a datagram to each enabled target.
    if (n == 0)
        return;

    const auto& ch = delayed.channels();
    std::vector<PackedPoint> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        float red = positivePart(ch[2][i]);
        float green = positivePart(ch[3][i]);
        float blue = positivePart(ch[4][i]);
        // Yellow counts as red plus green, cyan as green plus blue. If the total then exceeds 1,
        // all three are scaled to sum to 1: red, green and yellow at 0.5 give (1, 1, 0), then
        // (0.5, 0.5, 0). Frames with neither channel skip the scaling, so full white stays (1, 1,
        // 1).
        if (yellow >= 0) {
            red += ch[static_cast<std::size_t>(yellow)][i];
            green += ch[static_cast<std::size_t>(yellow)][i];
        }
        if (cyan >= 0) {
            green += ch[static_cast<std::size_t>(cyan)][i];
            blue += ch[static_cast<std::size_t>(cyan)][i];
        }
        if (yellow >= 0 || cyan >= 0) {
            const float sum = (green + red) + blue;
            if (sum > 1.0f) {
                red /= sum;
                green /= sum;
                blue /= sum;
            }
        }
        points.emplace_back(packPosition(ch[0][i]), packPosition(ch[1][i]), packColor(red),
                            packColor(green), packColor(blue));
    }

    // The stream number has one byte in the datagram; a larger one would wrap onto another
    // stream's number.
    if (stream >= 256)
        return;
    // Whole kilohertz, rounded down: 48000 gives 48 and 44100 gives 44.
    const auto rate = static_cast<std::uint8_t>(frame.sampleRate() / 1000);
    send(points, rate, static_cast<std::uint8_t>(stream));
}

}  // namespace first_version
