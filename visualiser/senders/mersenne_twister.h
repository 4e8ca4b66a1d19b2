// The 32-bit Mersenne Twister (MT19937) with its standard initialisation from a 32-bit seed,
// giving the same outputs as std::mt19937 but making each state word only when its output is
// drawn: a frame's datagrams need a few dozen keys, where the standard engine makes 624 words
// at its first draw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

class MersenneTwister {
  public:
    explicit MersenneTwister(std::uint32_t seed);

    std::uint32_t operator()();

  private:
    static constexpr std::size_t kWords = 624;
    static constexpr std::size_t kShift = 397;

    // Makes the initial state up to word i.
    void seedUpTo(std::size_t i);

    std::array<std::uint32_t, kWords> state_;
    std::size_t seeded_ = 1;  // initial words made so far
    std::size_t next_ = 0;    // the word the next draw twists
};

}  // namespace qv
