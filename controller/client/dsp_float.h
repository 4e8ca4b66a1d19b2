// The controller's number format: a 32-bit exponent word E and a 24-bit two's complement
// fraction M, worth M / 2^23 x 2^(E - 32768).
#pragma once

#include <cstdint>

namespace hsdsp {

class LArchiveBase;

struct DspFloat {
    static constexpr std::int32_t kExponentBias = 32768;

    std::int32_t exponent = kExponentBias;
    std::int32_t mantissa = 0;

    // Rounds to 23 bits of fraction. NaN gives zero; the infinities give fixed values far out
    // of any normal range.
    static DspFloat FromDouble(double x);
    void Write(LArchiveBase& archive) const;

    bool operator==(const DspFloat&) const = default;
};

}  // namespace hsdsp
