// The ILDA standard's default colours for palette entries 0 to 63.
#pragma once

#include <array>
#include <cstdint>

namespace qv::readers {

struct IldaColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

extern const std::array<IldaColor, 64> kIldaDefaultPalette;

}  // namespace qv::readers
