#include "visualiser/senders/mersenne_twister.h"

#include <algorithm>

namespace qv {

MersenneTwister::MersenneTwister(std::uint32_t seed) {
    state_[0] = seed;
}

void MersenneTwister::seedUpTo(std::size_t i) {
    for (; seeded_ <= i; ++seeded_) {
        const std::uint32_t previous = state_[seeded_ - 1];
        state_[seeded_] =
            1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(seeded_);
    }
}

std::uint32_t MersenneTwister::operator()() {
    // Twisting word i reads words i + 1 and i + 397 (modulo 624): in the first round those
    // must be initial words, later ones were twisted before, as in a whole round at once.
    const std::size_t i = next_;
    seedUpTo(std::min(i + kShift, kWords - 1));
    const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % kWords] & 0x7FFFFFFFu);
    std::uint32_t z = state_[(i + kShift) % kWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    state_[i] = z;
    next_ = (i + 1) % kWords;

    z ^= z >> 11;
    z ^= (z << 7) & 0x9D2C5680u;
    z ^= (z << 15) & 0xEFC60000u;
    z ^= z >> 18;
    return z;
}

}  // namespace qv
