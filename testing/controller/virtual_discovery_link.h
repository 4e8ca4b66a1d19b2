// A discovery socket on a virtual clock. The receiver's waits move the clock instead of
// sleeping, datagrams arrive at the ticks a test gives them, and every datagram sent is kept
// with the tick it left at. The clock stops at a horizon that the test moves; there the
// receiver waits until the horizon moves on or the socket is aborted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "controller/client/discovery_link.h"

namespace hsdsp::testing {

class VirtualDiscoveryLink : public DiscoveryLink {
  public:
    struct Sent {
        std::uint32_t at;
        std::vector<std::uint8_t> bytes;
        std::uint32_t address;
        std::int32_t port;
    };

    explicit VirtualDiscoveryLink(std::uint32_t start) : now_(start), horizon_(start) {}

    // The tick source for the handler and the table under test.
    std::uint32_t Now() const;
    // A datagram that arrives at the tick (at once when that has passed).
    void Deliver(std::vector<std::uint8_t> datagram, std::uint32_t at);
    // Lets the clock run to the tick and answers once the receiver waits there; false when it
    // does not get there within seconds of real time.
    bool RunUntil(std::uint32_t horizon);

    std::vector<Sent> SentDatagrams() const;
    int Opens() const;
    bool Aborted() const;

    void OpenAndBind() override;
    std::int32_t ReceiveFrom(std::uint8_t* buffer, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t ticks) override;
    void SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                std::int32_t port) override;
    void Abort() override;

  private:
    struct Arrival {
        std::uint32_t at;
        std::vector<std::uint8_t> bytes;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t now_;
    std::uint32_t horizon_;
    // Bumped by every change a parked receiver must look at.
    std::uint64_t generation_ = 0;
    bool parked_ = false;
    bool aborted_ = false;
    int opens_ = 0;
    // In order of arrival.
    std::vector<Arrival> arrivals_;
    std::vector<Sent> sent_;
};

}  // namespace hsdsp::testing
