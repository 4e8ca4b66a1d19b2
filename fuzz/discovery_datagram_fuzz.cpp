// Discovery datagrams as they arrive on UDP 8201, any bytes. Oracle: an independent reading of
// the layout (header of type, version, a third word and payload length; kind, info word,
// address and a name of at most 36 bytes to its first zero byte) accepts exactly the datagrams
// the decoder accepts and reads the same fields from them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "controller/client/discovery_datagram.h"
#include "fuzz/fuzz_bytes.h"

using hsdsp::DiscoveryDatagram;
using qv::fuzz::check;

namespace {

std::uint32_t word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A datagram never holds more than the receive buffer takes.
    if (size > static_cast<std::size_t>(DiscoveryDatagram::kMaxSize)) {
        return 0;
    }
    const auto decoded = DiscoveryDatagram::Decode(std::span(data, size));
    const bool readable =
        size >= 28 && word(data) == 2 && word(data + 8) <= 1 && word(data + 12) <= size - 16;
    check(decoded.has_value() == readable, "accepted exactly when the layout is complete");
    if (!decoded) {
        return 0;
    }
    check(decoded->kind == word(data + 16) && decoded->info == word(data + 20) &&
              decoded->address == word(data + 24),
          "kind, info word and address as sent");
    std::size_t nameLength = 0;
    while (nameLength < 36 && 28 + nameLength < size && data[28 + nameLength] != 0) {
        ++nameLength;
    }
    check(static_cast<std::size_t>(decoded->name.GetLength()) == nameLength &&
              std::memcmp(decoded->name.GetText(), data + 28, nameLength) == 0 &&
              decoded->name.GetText()[nameLength] == 0,
          "the name to its first zero byte, within its field and what arrived");
    return 0;
}
