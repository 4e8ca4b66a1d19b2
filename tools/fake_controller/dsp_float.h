// The controller's float: an exponent word and a 24-bit two's complement fraction.
#pragma once

#include <cstdint>

namespace qv::fake_controller {

struct DspFloat {
    std::int32_t exponent = 32768;
    std::int32_t mantissa = 0;  // the low 24 bits count

    // mantissa / 2^23 * 2^(exponent - 32768), the mantissa read as signed 24 bits.
    double value() const;
    bool operator==(const DspFloat&) const = default;
};

}  // namespace qv::fake_controller
