#include "laser_output/color/color_math.h"

#include <cmath>

namespace qv::laser {

namespace {

// Below this share of the largest volume the rows could span, the matrix is taken as
// singular: its inverse would be dominated by rounding noise.
constexpr double kSingularRatio = 1e-12;

double rowLength(const Vec3& r) {
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

}  // namespace

std::optional<Matrix3> invert3x3(const Matrix3& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];

    const double c00 = e * i - f * h;
    const double c01 = -(d * i - f * g);
    const double c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;

    // |det| never exceeds the product of the row lengths (Hadamard), so the ratio is a
    // scale-free measure of how far the rows are from lying in one plane.
    const double volume = rowLength(m[0]) * rowLength(m[1]) * rowLength(m[2]);
    if (!std::isfinite(det) || !std::isfinite(volume) ||
        !(std::abs(det) > kSingularRatio * volume)) {
        return std::nullopt;
    }

    const Matrix3 adjugate{{
        {c00, -(b * i - c * h), b * f - c * e},
        {c01, a * i - c * g, -(a * f - c * d)},
        {c02, -(a * h - b * g), a * e - b * d},
    }};
    Matrix3 inverse{};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            inverse[r][col] = adjugate[r][col] / det;
        }
    }
    if (!allFinite(inverse)) {
        return std::nullopt;
    }
    return inverse;
}

Matrix3 multiplyElementwise(const Matrix3& a, const Matrix3& b) {
    Matrix3 out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r][c] = a[r][c] * b[r][c];
        }
    }
    return out;
}

bool allFinite(const Vec3& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool allFinite(const Matrix3& m) {
    return allFinite(m[0]) && allFinite(m[1]) && allFinite(m[2]);
}

}  // namespace qv::laser
