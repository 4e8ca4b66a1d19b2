// One discovery datagram of type 2: a 16-byte header and a 48-byte payload, every number a
// big-endian 32-bit word.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::fake_controller {

inline constexpr std::uint16_t kDiscoveryPort = 8201;
inline constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFF;

struct DiscoveryMessage {
    enum Kind : std::uint32_t { announcement = 0, removal = 1, laterQuery = 2, firstQuery = 3 };
    static constexpr std::size_t kNameBytes = 36;

    std::uint32_t type = 2;
    std::uint32_t version = 1;
    std::uint32_t third = 0;
    std::uint32_t kind = announcement;
    std::uint32_t info = 0;
    std::uint32_t address = 0;  // a.b.c.d as a*2^24 + b*2^16 + c*2^8 + d
    // Up to the first zero byte; a name of 36 bytes or more fills the field without one.
    std::string name;

    // The 64-byte datagram: payload length 48, the name cut to 36 bytes and zero-padded.
    std::vector<std::uint8_t> encode() const;
    // A whole type-2 datagram (at least 16 + 48 bytes, as many as the header announces);
    // nothing for anything else.
    static std::optional<DiscoveryMessage> decode(std::span<const std::uint8_t> datagram);

    bool operator==(const DiscoveryMessage&) const = default;
};

}  // namespace qv::fake_controller
