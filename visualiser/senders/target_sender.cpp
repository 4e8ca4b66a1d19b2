/*
 * Turns one frame of points into one target's datagrams and hands them to the sink as a single
 * batch. send() wraps its points in the sender's own PackedFrames and goes on to sendPacked(),
 * which also takes frames meant for several targets once expect() has announced the packing.
 * Offsets, widths and limits come from the target's layout, so one loop serves different programs.
 * The buffers are kept between frames, and the batch points into the other two while sendAll()
 * runs.
 */
#include "visualiser/senders/target_sender.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "visualiser/senders/crc32.h"
#include "visualiser/senders/datagram_scrambler.h"
#include "visualiser/senders/mersenne_twister.h"
#include "visualiser/senders/point_packing.h"

namespace qv {

namespace {

void put32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

// "239.255.<stream>.<packet>", zero-terminated.
void writeGroup(std::array<char, 16>& out, std::uint8_t stream, std::size_t packet) {
    constexpr std::string_view prefix = "239.255.";
    char* at = std::copy(prefix.begin(), prefix.end(), out.data());
    at = std::to_chars(at, out.data() + out.size(), stream).ptr;
    *at++ = '.';
    at = std::to_chars(at, out.data() + out.size(), packet).ptr;
    *at = '\0';
}

}  // namespace

// The target and its layout are held by reference and must outlive the sender. layout_ is
// initialised before header_, which takes its size from it.
TargetSender::TargetSender(const VisualiserTarget& target, std::string sourceName,
                           SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)),
      target_(target),
      layout_(*target.layout),
      header_(layout_.firstPointOffset, 0),
      link_(std::move(environment)) {
    std::copy(layout_.headerText.begin(), layout_.headerText.end(), header_.begin());
    header_[layout_.markerOffset] = layout_.markerValue;
    writeSourceName(header_, layout_.nameOffset, layout_.nameWidth);
}

void TargetSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                        std::uint8_t stream) {
    ownFrame_.reset(points);
    sendPacked(ownFrame_, rate, stream);
}

void TargetSender::expect(PackedFrames& frame) const {
    frame.expect(layout_.packing, target_.dwell);
}

void TargetSender::sendPacked(PackedFrames& frame, std::uint8_t rate, std::uint8_t stream) {
    const DatagramLayout& l = layout_;
    // A new generator for each frame; every datagram takes one key from it, in packet order.
    MersenneTwister keys(link_.randomSeed());

    const std::size_t dwell = target_.dwell;
    const std::size_t points = dweltCount(frame.points(), dwell);
    const bool shared = frame.shared(l.packing, dwell);
    const std::span<const std::uint8_t> packed =
        shared ? frame.packed(l.packing, dwell) : std::span<const std::uint8_t>();
    // Rounds up: 205 points at 204 per datagram give (205 + 203) / 204 = 2. No points still give
    // one datagram, and points beyond the last allowed packet are dropped.
    const std::size_t per = l.pointsPerDatagram;
    const std::size_t packets =
        std::clamp<std::size_t>((points + per - 1) / per, 1, kMaxPacketsPerFrame);
    // Grows to the longest frame once; every byte of each datagram is written below.
    if (datagrams_.size() < packets * l.size)
        datagrams_.resize(packets * l.size);
    // Both buffers reach their size before the loop, because batch_ keeps pointers into them that
    // a later resize could leave dangling.
    if (l.address.empty() && addresses_.size() < packets)
        addresses_.resize(packets);
    batch_.clear();

    std::size_t next = 0;
    for (std::size_t p = 1; p <= packets; ++p) {
        const std::span<std::uint8_t> all(datagrams_.data() + (p - 1) * l.size, l.size);
        std::uint8_t* d = all.data();
        std::copy(header_.begin(), header_.end(), d);
        const std::size_t count = std::min(per, points - next);
        const std::size_t pointBytes = count * l.bytesPerPoint;
        const std::span<std::uint8_t> pointArea = all.subspan(l.firstPointOffset, pointBytes);
        if (shared) {
            std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(next * l.bytesPerPoint),
                        pointBytes, pointArea.begin());
        } else {
            packDwelt(l.packing, frame.points(), dwell, next, count, pointArea);
        }
        // A short last datagram still goes out at full size; without the fill it could carry
        // points of an earlier frame.
        std::fill(all.begin() + static_cast<std::ptrdiff_t>(l.firstPointOffset + pointBytes),
                  all.end(), 0);
        if (l.timeStampOffset != kNoField)
            put32(d + l.timeStampOffset, link_.tickCount());
        d[l.streamOffset] = stream;
        d[l.counterOffset] = frameCounter();
        d[l.packetOffset] = static_cast<std::uint8_t>(p);
        d[l.packetCountOffset] = static_cast<std::uint8_t>(packets);
        // The count travels in one byte, so a layout's pointsPerDatagram must not exceed 255.
        d[l.pointCountOffset] = static_cast<std::uint8_t>(count);
        if (l.rateOffset != kNoField)
            d[l.rateOffset] = rate;
        next += count;

        // The order matters: the checksum is taken over the plain bytes, then the key is stored,
        // and the bytes after the key are scrambled last, which leaves the key itself readable.
        put32(d + l.crcOffset, crc32(all.subspan(l.crcFrom)));
        const std::uint32_t key = keys() & l.keyMask;
        put32(d + l.keyOffset, key);
        scramble(all.subspan(l.keyOffset + 4), key, l.keyIncrement);

        // A fixed address is a string literal's view, so it ends in a zero.
        const char* address = l.address.data();
        if (l.address.empty()) {
            writeGroup(addresses_[p - 1], stream, p);
            address = addresses_[p - 1].data();
        }
        batch_.push_back({all, address, l.port});
    }
    link_.sink().sendAll(batch_);
}

}  // namespace qv
