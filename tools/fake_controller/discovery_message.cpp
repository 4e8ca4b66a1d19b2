/*
 * Turns a discovery message into its 64-byte datagram and back, with the words in the same order
 * both ways. Decoding checks the size before it reads and the header before it takes the payload.
 */
#include "tools/fake_controller/discovery_message.h"

#include <algorithm>

#include "tools/fake_controller/wire_reader.h"
#include "tools/fake_controller/wire_writer.h"

namespace qv::fake_controller {

namespace {

constexpr std::uint32_t kHeaderBytes = 16;
constexpr std::uint32_t kPayloadBytes = 48;

}  // namespace

std::vector<std::uint8_t> DiscoveryMessage::encode() const {
    WireWriter out;
    for (std::uint32_t word : {type, version, third, kPayloadBytes, kind, info, address})
        out.i32(static_cast<std::int32_t>(word));
    std::vector<std::uint8_t> field(kNameBytes, 0);
    std::copy_n(name.begin(), std::min(name.size(), kNameBytes), field.begin());
    out.raw(field);
    return out.take();
}

std::optional<DiscoveryMessage> DiscoveryMessage::decode(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kHeaderBytes + kPayloadBytes)
        return std::nullopt;
    WireReader in(datagram);
    DiscoveryMessage message;
    message.type = static_cast<std::uint32_t>(in.i32());
    message.version = static_cast<std::uint32_t>(in.i32());
    message.third = static_cast<std::uint32_t>(in.i32());
    const auto payload = static_cast<std::uint32_t>(in.i32());
    // The header is taken from the size, not added to the announced length: 0xFFFFFFF8 + 16 would
    // wrap to 8 in 32 bits and pass. The size test above keeps the difference at 48 or more.
    if (message.type != 2 || payload < kPayloadBytes || datagram.size() - kHeaderBytes < payload)
        return std::nullopt;
    message.kind = static_cast<std::uint32_t>(in.i32());
    message.info = static_cast<std::uint32_t>(in.i32());
    message.address = static_cast<std::uint32_t>(in.i32());
    const std::vector<std::uint8_t> field = in.bytes(kNameBytes);
    // Without a zero byte, find returns the end and the name is all 36 bytes.
    message.name.assign(field.begin(), std::find(field.begin(), field.end(), 0));
    return message;
}

}  // namespace qv::fake_controller
