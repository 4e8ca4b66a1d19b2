// The batched send of Windows; the rest of UdpSocket is in shared/.
#include "platform/udp_socket.h"

namespace qv::platform {

// Windows has no call that sends datagrams to several destinations at once.
std::vector<UdpBatchFailure> UdpSocket::sendBatch(std::span<const UdpDatagram> datagrams) {
    std::vector<UdpBatchFailure> failures;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const UdpDatagram& d = datagrams[i];
        const auto sent = sendTo(d.bytes, d.address, d.port);
        if (!sent)
            failures.push_back({i, sent.error().code});
    }
    return failures;
}

}  // namespace qv::platform
