#include "laser_output/color/color_math.h"

#include <gtest/gtest.h>

using namespace qv::laser;

namespace {

TEST(Invert3x3, InverseTimesMatrixIsIdentity) {
    // det = 1 (by hand), inverse {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}}.
    const Matrix3 m{{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}};
    const auto inv = invert3x3(m);
    ASSERT_TRUE(inv);
    const Matrix3 expected{{{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR((*inv)[r][c], expected[r][c], 1e-12);
        }
    }
}

TEST(Invert3x3, RefusesSingularAndNonFiniteMatrices) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Matrix3 cases[] = {
        {{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}},              // zero row
        {{{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}},              // equal rows
        {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},              // rows in one plane (rounding noise)
        {{{0.2, 0.1, 0}, {0.4, 0.3, 0}, {0.6, 0.5, 0}}},  // zero column: z̄ of long wavelengths
        {{{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}},
        {{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const auto& m : cases) {
        EXPECT_FALSE(invert3x3(m)) << m[0][0] << " " << m[1][1];
    }
}

TEST(Invert3x3, SmallButWellConditionedMatricesStillInvert) {
    // Colour-matching rows near the table's ends are tiny; only the shape decides singularity.
    const double s = 1e-9;
    const auto inv = invert3x3({{{2 * s, 0, 0}, {0, 4 * s, 0}, {s, 0, s}}});
    ASSERT_TRUE(inv);
    EXPECT_NEAR((*inv)[0][0] * s, 0.5, 1e-12);
    EXPECT_NEAR((*inv)[2][0] * s, -0.5, 1e-12);
    EXPECT_NEAR((*inv)[2][2] * s, 1.0, 1e-12);
}

}  // namespace
