// Deadlines in ticks of 10 ms that stay right when the 32-bit tick count wraps: what is left
// is always a difference, never a comparison of two tick counts.
#pragma once

#include <cstdint>

namespace hsdsp {

class TickDeadline {
  public:
    // A negative time-out is none.
    explicit TickDeadline(std::int32_t ticks);
    TickDeadline(std::uint32_t now, std::int32_t ticks)
        : end_(now + static_cast<std::uint32_t>(ticks > 0 ? ticks : 0)) {}

    // Ticks left until the deadline, never below 0.
    std::int32_t Left() const;
    std::int32_t LeftAt(std::uint32_t now) const;

  private:
    std::uint32_t end_;
};

// a + b for two time-outs, held at the largest one instead of overflowing; a negative sum is 0.
std::int32_t AddTimeouts(std::int32_t a, std::int32_t b);

}  // namespace hsdsp
