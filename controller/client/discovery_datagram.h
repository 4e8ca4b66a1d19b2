// The datagrams of ZOreVov discovery on UDP port 8201: a 16-byte header of big-endian words
// (type, version, a third word, payload length) and, for type 2, a payload of kind, info word,
// IPv4 address and a 36-byte name. Queries are sent, announcements read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "controller/system/a_string.h"

namespace hsdsp {

struct DiscoveryDatagram {
    static constexpr std::int32_t kPort = 8201;
    static constexpr std::uint32_t kBroadcast = 0xFFFFFFFF;
    static constexpr std::int32_t kHeaderSize = 16;
    // The most a datagram may hold: 16 of header, 256 of payload.
    static constexpr std::int32_t kMaxSize = 272;
    static constexpr std::int32_t kQuerySize = 64;
    static constexpr std::int32_t kNameSize = 36;

    enum Kind : std::uint32_t {
        kAnnouncement = 0,
        kRemoval = 1,
        kLaterQuery = 2,
        kFirstQuery = 3,
    };

    // The payload fields of a type-2 datagram, or nothing for every datagram that is dropped
    // or ignored: shorter than its header and announced payload, a third header word above 1,
    // another type, or too short to hold the kind, info word and address. The name ends at its
    // first zero byte, at the end of its field or at the end of what arrived.
    static std::optional<DiscoveryDatagram> Decode(std::span<const std::uint8_t> bytes);
    // A query of this kind: type 2, version 1, payload length 48, everything else 0.
    static std::array<std::uint8_t, kQuerySize> EncodeQuery(std::uint32_t kind);

    std::uint32_t kind = 0;
    std::uint32_t info = 0;
    // a.b.c.d as a * 2^24 + b * 2^16 + c * 2^8 + d.
    std::uint32_t address = 0;
    // In the controller character set, as announced.
    AString name;
};

}  // namespace hsdsp
