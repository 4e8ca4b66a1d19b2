// Discovery's datagrams over the framework's UDP socket on port 8201, which has SO_REUSEADDR and
// SO_BROADCAST set, so several clients on one computer share the port.
#pragma once

#include "controller/client/discovery_link.h"
#include "controller/system/l_socket.h"

namespace hsdsp {

class LSocketDiscoveryLink : public DiscoveryLink {
  public:
    void OpenAndBind() override;
    std::int32_t ReceiveFrom(std::uint8_t* buffer, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t ticks) override;
    void SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                std::int32_t port) override;
    void Abort() override;

  private:
    LSocket socket_;
};

}  // namespace hsdsp
