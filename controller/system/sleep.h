// Sleeping with SystemLock given up for the sleep.
#pragma once

#include <cstdint>

namespace hsdsp {

// Milliseconds of a wait of n ticks of 10 ms; counts above 214748364 (whose tenfold would
// not fit) are taken as milliseconds unchanged; 0 for n <= 0.
std::int64_t TicksToMs(std::int32_t ticks);

void SleepMs(std::int32_t ms);
void SleepTicks(std::int32_t ticks);

}  // namespace hsdsp
