// Splits one frame into datagrams of a layout, protects, scrambles and sends them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/packed_point.h"
#include "visualiser/senders/sender_environment.h"
#include "visualiser/senders/sender_link.h"

namespace qv {

class DatagramFrameSender {
  public:
    DatagramFrameSender(const DatagramLayout& layout, SenderEnvironment environment);

    // The bytes every datagram starts from: the fixed bytes, zeros elsewhere. The owner writes
    // its source name here.
    std::span<std::uint8_t> header() { return header_; }

    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream,
              std::uint8_t frameCounter);

  private:
    const DatagramLayout& layout_;
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> datagram_;
    SenderLink link_;
};

}  // namespace qv
