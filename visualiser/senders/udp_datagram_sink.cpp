/*
 * Sends datagrams through one UDP socket that the sink owns, singly or as a batch, and writes a
 * line to standard error for each failure. Both ways end in report(), which picks the wording by
 * the step that failed. Neither hands the failure back to its caller.
 */
#include "visualiser/senders/udp_datagram_sink.h"

#include <iostream>
#include <utility>

namespace qv {

// Delegates, so a socket that failed to open is reported in one place.
UdpDatagramSink::UdpDatagramSink() : UdpDatagramSink(platform::UdpSocket::open()) {}

UdpDatagramSink::UdpDatagramSink(platform::UdpSocket socket) : socket_(std::move(socket)) {
    // The sender stays in service: every later datagram fails in sendto and says so.
    if (!socket_.isOpen())
        std::cerr << "Unable to create socket!" << std::endl;
}

namespace {

void report(const platform::UdpSendFailure& failure) {
    switch (failure.step) {
        case platform::UdpSendFailure::Step::badAddress:
            std::cerr << "InetPtonW: return code " << failure.system << std::endl;
            break;
        case platform::UdpSendFailure::Step::sendFailed:
            std::cerr << "sendto() failed with error code: " << failure.system << std::endl;
            break;
    }
}

}  // namespace

void UdpDatagramSink::sendTo(std::span<const std::uint8_t> datagram, const std::string& address,
                             std::uint16_t port) {
    const auto sent = socket_.sendTo(datagram, address, port);
    if (!sent)
        report(sent.error().code);
}

void UdpDatagramSink::sendAll(std::span<const OutgoingDatagram> datagrams) {
    // The batch call hands back only the failures, so a batch without any prints nothing.
    for (const platform::UdpBatchFailure& failed : socket_.sendBatch(datagrams))
        report(failed.failure);
}

}  // namespace qv
