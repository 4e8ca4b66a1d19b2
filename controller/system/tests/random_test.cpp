#include "controller/system/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hsdsp {
namespace {

// s2 += 9699689; s1 = rotl(s1, 13) * 223092871 + s2; (s1 & 0x7FFFFFFF) % n, from s1 = s2 = 0,
// worked out by hand: s1 = 9699689 → 689; then 656, 826, 383, 684.
TEST(Random, DrawsTheSameSequenceFromTheFixedSeed) {
    RandomGenerator generator;
    std::vector<std::int32_t> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(generator.Next(1000));
    EXPECT_EQ(drawn, (std::vector<std::int32_t>{689, 656, 826, 383, 684}));
}

TEST(Random, AnswersZeroForOneAndForCountsThatAllowNothing) {
    RandomGenerator generator;
    for (const std::int32_t n : {1, 0, -1, -1000, INT32_MIN})
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(generator.Next(n), 0) << "n = " << n;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t value = generator.Next(INT32_MAX);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, INT32_MAX);
    }
}

}  // namespace
}  // namespace hsdsp
