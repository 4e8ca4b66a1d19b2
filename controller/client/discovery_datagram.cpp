/*
 * Reads received bytes into discovery fields and builds query datagrams, both through two helpers
 * for big-endian words. Decode tests the lengths against what arrived before it touches a payload
 * word, because ReadWord does no bounds check of its own. Nothing is kept between calls, so each
 * datagram stands alone.
 */
#include "controller/client/discovery_datagram.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hsdsp {

namespace {

constexpr std::uint32_t kType = 2;
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kPayloadSize = 48;
// Kind, info word and address: the least a payload must bring to be read.
constexpr std::size_t kPayloadFieldsSize = 12;
constexpr std::size_t kNameOffset = DiscoveryDatagram::kHeaderSize + kPayloadFieldsSize;

std::uint32_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

// Most significant byte first, the mirror of ReadWord: 48 goes out as 0, 0, 0, 48.
void WriteWord(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<DiscoveryDatagram> DiscoveryDatagram::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) {
        return std::nullopt;
    }
    // Compared with what arrived after the header, so a huge announced length cannot wrap.
    const std::size_t arrived = bytes.size() - kHeaderSize;
    if (ReadWord(bytes, 12) > arrived || ReadWord(bytes, 8) > 1 || ReadWord(bytes, 0) != kType) {
        return std::nullopt;
    }
    // Fields are taken only from bytes that arrived, never from an earlier datagram's.
    if (arrived < kPayloadFieldsSize) {
        return std::nullopt;
    }
    DiscoveryDatagram datagram;
    datagram.kind = ReadWord(bytes, kHeaderSize);
    datagram.info = ReadWord(bytes, kHeaderSize + 4);
    datagram.address = ReadWord(bytes, kHeaderSize + 8);
    // At least 28 bytes have arrived here, so the subtraction cannot wrap. A 64-byte datagram
    // gives the full 36 name bytes, a 40-byte one gives 12, and a 28-byte one an empty name.
    const std::span<const std::uint8_t> field =
        bytes.subspan(kNameOffset, std::min<std::size_t>(kNameSize, bytes.size() - kNameOffset));
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = static_cast<std::int32_t>(end - field.begin());
    // Without a buffer the name stays empty and the other fields are still returned.
    if (char* text = datagram.name.AllocBuffer(length)) {
        std::memcpy(text, field.data(), static_cast<std::size_t>(length));
    }
    return datagram;
}

std::array<std::uint8_t, DiscoveryDatagram::kQuerySize> DiscoveryDatagram::EncodeQuery(
    std::uint32_t kind) {
    // Zeroed first, so the words not written below go out as 0; 16 of header and 48 of payload
    // fill the 64 bytes.
    std::array<std::uint8_t, kQuerySize> bytes{};
    WriteWord(&bytes[0], kType);
    WriteWord(&bytes[4], kVersion);
    WriteWord(&bytes[12], kPayloadSize);
    WriteWord(&bytes[kHeaderSize], kind);
    return bytes;
}

}  // namespace hsdsp
