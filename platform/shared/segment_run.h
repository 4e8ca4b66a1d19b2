// Which datagrams of a batch one segmented send can carry. Internal to the platform layer's
// socket sources.
#pragma once

#include <cstddef>
#include <span>

#include "platform/ip_socket.h"
#include "platform/udp_socket.h"

namespace qv::platform {

// How many datagrams from first on (at least one) lie one after another in memory, are all of
// first's size and go to its destination, up to most datagrams and maxBytes bytes in all: the
// run the system cuts back into those datagrams when it sends it as one.
std::size_t segmentRun(std::span<const UdpDatagram> datagrams, std::size_t first,
                       IpSocket::Address destination, std::size_t most, std::size_t maxBytes);

}  // namespace qv::platform
