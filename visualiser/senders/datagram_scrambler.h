// The per-datagram scrambling: 4-byte groups XORed with a key that grows by a fixed increment.
#pragma once

#include <cstdint>
#include <span>

namespace qv {

// The first byte of each group takes the key's lowest byte; a short last group takes the key's
// lowest bytes. Applying it twice with the same key and increment restores the bytes.
void scramble(std::span<std::uint8_t> bytes, std::uint32_t key, std::uint32_t increment);

}  // namespace qv
