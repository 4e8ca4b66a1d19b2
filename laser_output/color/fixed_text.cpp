#include "laser_output/color/fixed_text.h"

#include <charconv>

namespace qv::laser {

std::string formatFixed(double value, int decimals) {
    // Large enough for DBL_MAX in fixed notation plus sign, point and decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc{}) {
        return "?";
    }
    return std::string(buffer, result.ptr);
}

}  // namespace qv::laser
