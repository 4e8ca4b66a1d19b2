// The framework's pseudo-random numbers, which spread discovery queries in time. The seed is
// fixed, so every run of a process draws the same sequence.
#pragma once

#include <cstdint>

namespace hsdsp {

class RandomGenerator {
  public:
    // A number from 0 to n - 1; 0 when n <= 0.
    std::int32_t Next(std::int32_t n);

  private:
    std::uint32_t s1_ = 0;
    std::uint32_t s2_ = 0;
};

// Next of the process's generator. Callers call it under SystemLock.
std::int32_t Random(std::int32_t n);

}  // namespace hsdsp
