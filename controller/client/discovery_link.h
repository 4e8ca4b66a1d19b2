// The datagram socket that discovery talks through: the UDP socket on port 8201 in the
// library, a stand-in on a virtual clock in tests.
#pragma once

#include <cstdint>
#include <span>

namespace hsdsp {

class DiscoveryLink {
  public:
    virtual ~DiscoveryLink() = default;

    // Opens the socket on any address and the discovery port; a failure is not reported.
    virtual void OpenAndBind() = 0;
    // Waits up to ticks for a datagram of minimum..maximum bytes and answers its length;
    // less than minimum on a time-out or failure. Shorter datagrams are dropped, longer ones
    // lost.
    virtual std::int32_t ReceiveFrom(std::uint8_t* buffer, std::int32_t minimum,
                                     std::int32_t maximum, std::int32_t ticks) = 0;
    // Sends one datagram without waiting; the result is not looked at.
    virtual void SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                        std::int32_t port) = 0;
    // Closes the socket, which ends a waiting receive at once.
    virtual void Abort() = 0;
};

}  // namespace hsdsp
