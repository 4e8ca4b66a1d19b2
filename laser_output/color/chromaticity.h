#pragma once

#include "laser_output/color/color_math.h"

namespace qv::laser {

struct Chromaticity {
    double x = 0.0;
    double y = 0.0;
};

inline constexpr Vec3 kD65Xyz{0.950455, 1.0, 1.08875};
// xyzToChromaticity of kD65Xyz, written out.
inline constexpr Chromaticity kD65Chromaticity{0.312731454442856, 0.32903341498845917};

// (0, 0) when X + Y + Z is not above 1e-10.
inline Chromaticity xyzToChromaticity(double X, double Y, double Z) {
    const double s = X + Y + Z;
    if (s > 1e-10) {
        return {X / s, Y / s};
    }
    return {0.0, 0.0};
}
inline Chromaticity xyzToChromaticity(const Vec3& xyz) {
    return xyzToChromaticity(xyz[0], xyz[1], xyz[2]);
}

// X and Z are 0 when |y| is not above 1e-10.
Vec3 chromaticityToXyz(double x, double y, double Y);

}  // namespace qv::laser
