/*
 * Converts IEEE doubles to the controller's exponent and fraction words by working on their bits,
 * and writes the pair to an archive, exponent first.
 */
#include "controller/client/dsp_float.h"

#include <bit>

#include "controller/system/l_archive_base.h"

namespace hsdsp {

DspFloat DspFloat::FromDouble(double x) {
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kFractionTop = std::uint64_t{1} << 51;
    constexpr std::int32_t kTop = 0x800000;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    std::int32_t e = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    std::uint64_t f = bits & kFractionMask;

    if (e == 0x7FF) {
        if (f != 0) {
            return {0x8000, 0};
        }
        return negative ? DspFloat{0x9000, kTop} : DspFloat{0x9001, 0x400000};
    }
    std::int32_t m = 0;
    if (e == 0) {
        if (f == 0) {
            return {0x8000, 0};
        }
        // Subnormal: normalise so that the leading one stands where a normal number's
        // implicit one would.
        while ((f & kFractionTop) == 0) {
            f <<= 1;
            --e;
        }
        m = static_cast<std::int32_t>(f >> 28);
    } else {
        m = static_cast<std::int32_t>(f >> 29);
    }
    // Adds the implicit leading one and rounds 24 bits to 23. For 1.0, e is 1023, giving M =
    // 0x400000 and E = 32769: a half times 2.
    m = ((m | kTop) + 1) >> 1;
    std::int32_t exponent = e + 31746;
    // Rounding up 0xFFFFFF carries to 0x800000, which would read as negative; halving it and
    // raising the exponent keeps the value.
    if (m > 0x7FFFFF) {
        m >>= 1;
        ++exponent;
    }
    if (negative) {
        m = 0x1000000 - m;
        // Minus a half is renormalised to minus one: -1.0 becomes 0x800000 with E = 32768.
        if (m == 0xC00000) {
            m = kTop;
            --exponent;
        }
    }
    return {exponent, m};
}

void DspFloat::Write(LArchiveBase& archive) const {
    archive.WriteInt32(exponent);
    archive.WriteInt32(mantissa);
}

}  // namespace hsdsp
