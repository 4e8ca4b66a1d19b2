/*
 * Tests the conversion of doubles to an exponent E and a 24-bit two's complement mantissa M, worth
 * M / 2^23 * 2^(E - 32768). A table fixes exact results for special and borderline values, random
 * values check the error and the mantissa's range through the separate Decode, and the last test
 * fixes the byte order of Write.
 */
#include "controller/client/dsp_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "testing/controller/memory_archive.h"

namespace hsdsp {
namespace {

struct FloatCase {
    double x;
    std::int32_t exponent;
    std::int32_t mantissa;
};

TEST(DspFloatTest, ConvertsDoublesAsTheControllerStoresThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 3.0 is 0.75 * 2^2, so the mantissa is 0x600000 and the exponent 0x8002. Negative powers of
    // two use the full -1.0: -0.5 is -1.0 * 2^-1, stored as 0x7FFF and 0x800000. NaN becomes zero,
    // and the infinities become plus and minus 2^4096, beyond the range of a double.
    const FloatCase cases[] = {
        {1.0, 0x8001, 0x400000},
        {-1.0, 0x8000, 0x800000},
        {0.5, 0x8000, 0x400000},
        {-0.5, 0x7FFF, 0x800000},
        {3.0, 0x8002, 0x600000},
        {-3.0, 0x8002, 0xA00000},
        {0.1, 0x7FFD, 0x666666},
        {1000000.0, 0x8014, 0x7A1200},
        {0.0, 0x8000, 0},
        {-0.0, 0x8000, 0},
        {nan, 0x8000, 0},
        {-nan, 0x8000, 0},
        {inf, 0x9001, 0x400000},
        {-inf, 0x9000, 0x800000},
        // Rounding to 23 fraction bits: half a step up, and the carry into the exponent.
        {1.0 + std::ldexp(1.0, -24), 0x8001, 0x400000},
        {1.0 + std::ldexp(1.0, -22), 0x8001, 0x400001},
        {1.0 + 3 * std::ldexp(1.0, -23), 0x8001, 0x400002},
        {2.0 - std::ldexp(1.0, -23), 0x8002, 0x400000},
        {-(2.0 - std::ldexp(1.0, -23)), 0x8001, 0x800000},
        // The smallest normal and the smallest subnormal double.
        {std::ldexp(1.0, -1022), 31747, 0x400000},
        {std::ldexp(1.0, -1074), 31695, 0x400000},
        {-std::ldexp(3.0, -1074), 31696, 0xA00000},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.x);
        const DspFloat f = DspFloat::FromDouble(c.x);
        EXPECT_EQ(f.exponent, c.exponent);
        EXPECT_EQ(f.mantissa, c.mantissa);
    }
    EXPECT_EQ(DspFloat{}, DspFloat::FromDouble(0.0));
}

// Decoded independently of the converter: M as a signed 24-bit fraction of 2^23, scaled by
// 2^(E - 32768).
double Decode(const DspFloat& f) {
    // Bit 23 is the sign: 0xA00000 - 0x1000000 is -0x600000, or -0.75 after division by 2^23.
    const std::int32_t m = f.mantissa >= 0x800000 ? f.mantissa - 0x1000000 : f.mantissa;
    return std::ldexp(static_cast<double>(m), f.exponent - 32768 - 23);
}

TEST(DspFloatTest, KeepsTheValueToWithinHalfAStepAndNormalised) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> fraction(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-300, 300);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::ldexp(fraction(random), power(random));
        // Zero has mantissa 0 and no normalised form, so the range checks below would fail.
        if (x == 0.0) {
            continue;
        }
        const DspFloat f = DspFloat::FromDouble(x);
        SCOPED_TRACE(x);
        if (x > 0) {
            ASSERT_GE(f.mantissa, 0x400000);
            ASSERT_LE(f.mantissa, 0x7FFFFF);
        } else {
            // The negative range runs from -1.0 to just below -0.5; -0.5 itself would be 0xC00000
            // and is stored as -1.0 with the exponent one lower.
            ASSERT_GE(f.mantissa, 0x800000);
            ASSERT_LE(f.mantissa, 0xBFFFFF);
        }
        // Truncated to 23 bits, then rounded to 22: within 2^-22 of the value.
        ASSERT_LE(std::fabs(Decode(f) - x), std::fabs(x) * std::ldexp(1.0, -22)) << i;
    }
}

TEST(DspFloatTest, WritesExponentThenMantissaBigEndian) {
    testing::MemoryArchive archive;
    std::vector<std::uint8_t> buffer(64);
    archive.SetWriteBuffer(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    DspFloat::FromDouble(-3.0).Write(archive);
    DspFloat{}.Write(archive);
    archive.FlushWrite();
    // Each number takes two 32-bit words, and a negative mantissa is not sign-extended: its top
    // byte stays 0.
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x80, 0x02, 0x00, 0xA0, 0x00, 0x00,
                                                0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(archive.Written(), expected);
}

}  // namespace
}  // namespace hsdsp
