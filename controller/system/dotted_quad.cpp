#include "controller/system/dotted_quad.h"

#include "controller/system/format.h"

namespace hsdsp {

std::uint32_t ParseDottedQuad(const char* text) {
    if (text == nullptr)
        return 0;
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        std::uint32_t value = 0;
        while (*text >= '0' && *text <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(*text++ - '0');
            // Testing after each digit keeps value small, so a long run cannot overflow: "2561" is
            // refused at its third digit, when value reaches 256.
            if (value >= 256)
                return 0;
        }
        if (*text != (part < 3 ? '.' : '\0'))
            return 0;
        ++text;
        address = (address << 8) | value;
    }
    return address;
}

AString FormatDottedQuad(std::uint32_t address) {
    return FormatAString("%d.%d.%d.%d", static_cast<std::int32_t>(address >> 24),
                         static_cast<std::int32_t>((address >> 16) & 0xFF),
                         static_cast<std::int32_t>((address >> 8) & 0xFF),
                         static_cast<std::int32_t>(address & 0xFF));
}

}  // namespace hsdsp
