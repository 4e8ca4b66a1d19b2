/*
 * XORs a buffer in place, copying each group through memcpy since the bytes may start at an
 * unaligned address.
 */
#include "visualiser/senders/datagram_scrambler.h"

#include <bit>
#include <cstring>

namespace qv {

namespace {

std::uint32_t littleEndian(std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        return v;
    } else {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
}

}  // namespace

void scramble(std::span<std::uint8_t> bytes, std::uint32_t key, std::uint32_t increment) {
    std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 4; n -= 4, p += 4, key += increment) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        word ^= littleEndian(key);
        std::memcpy(p, &word, 4);
    }
    // The loop has advanced key by now: of 6 bytes, the last two take the two lowest bytes of key
    // + increment.
    for (std::size_t i = 0; i < n; ++i)
        p[i] ^= static_cast<std::uint8_t>(key >> (8 * i));
}

}  // namespace qv
