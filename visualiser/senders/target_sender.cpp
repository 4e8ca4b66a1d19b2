#include "visualiser/senders/target_sender.h"

#include <algorithm>
#include <string>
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

std::string destination(const DatagramLayout& layout, std::uint8_t stream, std::size_t packet) {
    if (!layout.address.empty())
        return std::string(layout.address);
    return "239.255." + std::to_string(stream) + "." + std::to_string(packet);
}

}  // namespace

TargetSender::TargetSender(const VisualiserTarget& target, std::string sourceName,
                           SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)),
      target_(target),
      layout_(*target.layout),
      header_(layout_.firstPointOffset, 0),
      datagram_(layout_.size, 0),
      link_(std::move(environment)) {
    std::copy(layout_.headerText.begin(), layout_.headerText.end(), header_.begin());
    header_[layout_.markerOffset] = layout_.markerValue;
    writeSourceName(header_, layout_.nameOffset, layout_.nameWidth);
}

void TargetSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                        std::uint8_t stream) {
    const std::size_t dwell = target_.dwell;
    if (dwell == 0 || points.empty()) {
        sendDatagrams(points, rate, stream);
        return;
    }
    const PackedPoint& first = points.front();
    const PackedPoint& last = points.back();
    dwelt_.clear();
    dwelt_.insert(dwelt_.end(), dwell, PackedPoint(first.x, first.y, 0, 0, 0));
    dwelt_.insert(dwelt_.end(), points.begin(), points.end());
    dwelt_.insert(dwelt_.end(), dwell, PackedPoint(last.x, last.y, 0, 0, 0));
    sendDatagrams(dwelt_, rate, stream);
}

void TargetSender::sendDatagrams(std::span<const PackedPoint> points, std::uint8_t rate,
                                 std::uint8_t stream) {
    const DatagramLayout& l = layout_;
    MersenneTwister keys(link_.randomSeed());

    const std::size_t per = l.pointsPerDatagram;
    const std::size_t packets =
        std::clamp<std::size_t>((points.size() + per - 1) / per, 1, kMaxPacketsPerFrame);
    std::size_t next = 0;
    for (std::size_t p = 1; p <= packets; ++p) {
        std::uint8_t* d = datagram_.data();
        std::copy(header_.begin(), header_.end(), datagram_.begin());
        const std::size_t count = std::min(per, points.size() - next);
        // The points overwrite what follows the header; only the bytes behind them are zeroed.
        std::fill(datagram_.begin() +
                      static_cast<std::ptrdiff_t>(l.firstPointOffset + count * l.bytesPerPoint),
                  datagram_.end(), 0);
        if (l.timeStampOffset != kNoField)
            put32(d + l.timeStampOffset, link_.tickCount());
        d[l.streamOffset] = stream;
        d[l.counterOffset] = frameCounter();
        d[l.packetOffset] = static_cast<std::uint8_t>(p);
        d[l.packetCountOffset] = static_cast<std::uint8_t>(packets);
        d[l.pointCountOffset] = static_cast<std::uint8_t>(count);
        if (l.rateOffset != kNoField)
            d[l.rateOffset] = rate;
        packPoints(l.packing, points.subspan(next, count),
                   std::span(datagram_).subspan(l.firstPointOffset));
        next += count;

        const std::span<std::uint8_t> all(datagram_);
        put32(d + l.crcOffset, crc32(all.subspan(l.crcFrom)));
        const std::uint32_t key = keys() & l.keyMask;
        put32(d + l.keyOffset, key);
        scramble(all.subspan(l.keyOffset + 4), key, l.keyIncrement);
        link_.sink().sendTo(all, destination(l, stream, p), l.port);
    }
}

}  // namespace qv
