// Discovery datagrams written byte by byte for tests, independently of the library's codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hsdsp::testing {

struct DiscoveryHeader {
    std::uint32_t type = 2;
    std::uint32_t version = 1;
    std::uint32_t third = 0;
    // The payload length announced; the payload's own size when not given.
    std::int64_t payloadLength = -1;
};

void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t word);

// The 16-byte header followed by the payload as given.
std::vector<std::uint8_t> DiscoveryBytes(const DiscoveryHeader& header,
                                         const std::vector<std::uint8_t>& payload);

// A whole 64-byte type-2 datagram: kind, info, address and the name zero-padded to 36 bytes
// (cut at 36 without a terminator when longer).
std::vector<std::uint8_t> DiscoveryMessage(std::uint32_t kind, std::uint32_t info,
                                           std::uint32_t address, const std::string& name,
                                           const DiscoveryHeader& header = {});

}  // namespace hsdsp::testing
