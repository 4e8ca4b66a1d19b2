/*
 * Works out the ticks left until a stored end tick, and adds time-outs within the 32-bit range.
 */
#include "controller/system/tick_deadline.h"

#include <algorithm>
#include <limits>

#include "controller/system/sys_clock.h"

namespace hsdsp {

TickDeadline::TickDeadline(std::int32_t ticks) : TickDeadline(GetSysTicks(), ticks) {}

std::int32_t TickDeadline::Left() const {
    return LeftAt(GetSysTicks());
}

std::int32_t TickDeadline::LeftAt(std::uint32_t now) const {
    // Unsigned subtraction survives the wrap: end_ 5 and now 0xFFFFFFFB leave 10; now 8 gives -3,
    // held at 0.
    return std::max(static_cast<std::int32_t>(end_ - now), 0);
}

std::int32_t AddTimeouts(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace hsdsp
