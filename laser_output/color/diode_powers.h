#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "laser_output/color/color_math.h"

namespace qv::laser {

// Three diode powers in the order a conversion path divides by them, prepared once by setup
// so the per-sample shares need no branch: a diode whose power is not above 0 takes no part
// and gets level 0. Its quotient is formed against 1 (never dividing by zero, which a host
// with floating-point traps enabled would not survive) and then masked to +0.
class DiodePowers {
  public:
    DiodePowers() = default;
    explicit DiodePowers(const Vec3& powers) {
        for (size_t i = 0; i < 3; ++i) {
            const bool powered = powers[i] > 0.0;
            divisor_[i] = powered ? powers[i] : 1.0;
            keep_[i] = powered ? ~uint64_t{0} : 0;
        }
    }

    // value / power i for a powered diode, else 0.
    double share(double value, size_t i) const {
        return std::bit_cast<double>(std::bit_cast<uint64_t>(value / divisor_[i]) & keep_[i]);
    }
    Vec3 shares(const Vec3& v) const { return {share(v[0], 0), share(v[1], 1), share(v[2], 2)}; }

  private:
    Vec3 divisor_{1.0, 1.0, 1.0};
    std::array<uint64_t, 3> keep_{};
};

}  // namespace qv::laser
