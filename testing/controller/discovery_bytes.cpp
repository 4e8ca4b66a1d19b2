/*
 * Builds discovery datagrams for tests as plain byte vectors. DiscoveryMessage lays out the
 * payload and hands it to DiscoveryBytes, which puts the header in front; numbers go through
 * AppendBigEndian, so the result doesn't depend on the host's byte order.
 */
#include "testing/controller/discovery_bytes.h"

namespace hsdsp::testing {

void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    // The top byte goes first: 0x7F001001 is appended as 7F 00 10 01.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

std::vector<std::uint8_t> DiscoveryBytes(const DiscoveryHeader& header,
                                         const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> bytes;
    AppendBigEndian(bytes, header.type);
    AppendBigEndian(bytes, header.version);
    AppendBigEndian(bytes, header.third);
    // Zero or more is announced as given, even if it disagrees with the bytes that follow, so a
    // test can build a mismatched header.
    AppendBigEndian(bytes, header.payloadLength < 0
                               ? static_cast<std::uint32_t>(payload.size())
                               : static_cast<std::uint32_t>(header.payloadLength));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<std::uint8_t> DiscoveryMessage(std::uint32_t kind, std::uint32_t info,
                                           std::uint32_t address, const std::string& name,
                                           const DiscoveryHeader& header) {
    std::vector<std::uint8_t> payload;
    AppendBigEndian(payload, kind);
    AppendBigEndian(payload, info);
    AppendBigEndian(payload, address);
    for (std::size_t i = 0; i < 36; ++i) {
        payload.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
    return DiscoveryBytes(header, payload);
}

}  // namespace hsdsp::testing
