// CRC-32 of IEEE 802.3: reflected, polynomial 0xEDB88320, preset and result complemented.
#pragma once

#include <cstdint>
#include <span>

namespace qv {

// Folds 16 bytes a step with carry-less multiplies where the processor has them, eight bytes a
// step through tables elsewhere and for the last bytes.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace qv
