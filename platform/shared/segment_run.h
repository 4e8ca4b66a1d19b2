// Which datagrams of a batch one segmented send can carry. Internal to the platform layer's
// socket sources.
#pragma once

#include <cstddef>
#include <span>

#include "platform/ip_socket.h"
#include "platform/udp_socket.h"

namespace qv::platform {

// Datagrams per segmented send: the systems take at most 64 segments, all in one IP packet of
// at most 65535 bytes before they cut them.
inline constexpr std::size_t kMaxSegments = 64;
inline constexpr std::size_t kMaxSegmentedBytes = 65535 - 20 - 8;

// How many datagrams from first on (at least one) lie one after another in memory, are all of
// first's size and go to its destination, up to what one segmented send carries: the run the
// system cuts back into those datagrams when it sends it as one.
std::size_t segmentRun(std::span<const UdpDatagram> datagrams, std::size_t first,
                       IpSocket::Address destination);

}  // namespace qv::platform
