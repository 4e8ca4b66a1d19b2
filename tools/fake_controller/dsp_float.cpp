/*
 * Extends the sign of the 24-bit fraction by hand: mantissa 0xC00000 with exponent 32769 gives -1.
 */
#include "tools/fake_controller/dsp_float.h"

#include <cmath>

namespace qv::fake_controller {

double DspFloat::value() const {
    std::int32_t fraction = mantissa & 0xFFFFFF;
    if ((fraction & 0x800000) != 0)
        fraction -= 0x1000000;
    return std::ldexp(static_cast<double>(fraction), exponent - 32768 - 23);
}

}  // namespace qv::fake_controller
