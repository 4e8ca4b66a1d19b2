#pragma once

#include <array>
#include <optional>

namespace qv::laser {

using Vec3 = std::array<double, 3>;
// Row-major; v · M is the row vector v times M.
using Matrix3 = std::array<Vec3, 3>;

// Component j of the result is the sum over i of v[i] · m[i][j]. Inline: it runs per sample.
inline Vec3 multiply(const Vec3& v, const Matrix3& m) {
    return {v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0],
            v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1],
            v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2]};
}

// Adjugate divided by determinant. Empty when the matrix is singular or nearly so (relative
// to the size of its rows) or when any entry of the result is not finite.
std::optional<Matrix3> invert3x3(const Matrix3& m);

Matrix3 multiplyElementwise(const Matrix3& a, const Matrix3& b);

bool allFinite(const Vec3& v);
bool allFinite(const Matrix3& m);

}  // namespace qv::laser
