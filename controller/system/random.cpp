/*
 * Draws numbers from two 32-bit words whose arithmetic wraps on overflow.
 */
#include "controller/system/random.h"

#include <bit>

namespace hsdsp {

std::int32_t RandomGenerator::Next(std::int32_t n) {
    // The state advances even for n <= 0, so such calls also shift the later numbers.
    s2_ += 9699689u;
    s1_ = std::rotl(s1_, 13) * 223092871u + s2_;
    if (n <= 0)
        return 0;
    return static_cast<std::int32_t>((s1_ & 0x7FFFFFFFu) % static_cast<std::uint32_t>(n));
}

std::int32_t Random(std::int32_t n) {
    static constinit RandomGenerator generator;
    return generator.Next(n);
}

}  // namespace hsdsp
