// Random damage to a valid file, for the readers' fixed-seed mutation tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace qv::readers::testing {

// One to six changes at random places: a byte replaced, a bit flipped, the rest cut off, or a
// 0xFF put in. bytes must not be empty.
inline std::vector<uint8_t> mutatedBytes(std::vector<uint8_t> bytes, std::mt19937& random) {
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < changes; ++c) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 2:
                bytes.resize(std::max<std::size_t>(at, 1));
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 0xFF);
                break;
        }
    }
    return bytes;
}

}  // namespace qv::readers::testing
