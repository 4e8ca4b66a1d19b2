/*
 * Rebuilds XYZ from a chromaticity and a luminance, scaling by Y / y unless y is near zero.
 */
#include "laser_output/color/chromaticity.h"

#include <cmath>

namespace qv::laser {

Vec3 chromaticityToXyz(double x, double y, double Y) {
    if (std::abs(y) > 1e-10) {
        return {x * (Y / y), Y, ((1.0 - x) - y) * (Y / y)};
    }
    return {0.0, Y, 0.0};
}

}  // namespace qv::laser
