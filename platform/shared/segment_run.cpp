/*
 * Counts the datagrams that can share one segmented send by comparing each with the first, up to
 * the first mismatch or the limit.
 */
#include "platform/shared/segment_run.h"

#include <algorithm>

#include "platform/shared/socket_calls.h"

namespace qv::platform {

std::size_t segmentRun(std::span<const UdpDatagram> datagrams, std::size_t first,
                       IpSocket::Address destination) {
    const std::span<const std::uint8_t> start = datagrams[first].bytes;
    const std::size_t size = start.size();
    // Also keeps the division below from dividing by zero.
    if (size == 0)
        return 1;
    // For 1200 bytes 65507 / 1200 gives 54; for 100 bytes the limit is 64. Above 65507 it is 0,
    // and the count stays 1.
    const std::size_t most = std::min(kMaxSegments, kMaxSegmentedBytes / size);
    std::size_t count = 1;
    while (count < most && first + count < datagrams.size()) {
        const UdpDatagram& d = datagrams[first + count];
        std::uint32_t ip = 0;
        if (d.bytes.size() != size || d.bytes.data() != start.data() + count * size ||
            d.port != destination.port || !socket_calls::parseIpv4(d.address, ip) ||
            ip != destination.ip)
            break;
        ++count;
    }
    return count;
}

}  // namespace qv::platform
