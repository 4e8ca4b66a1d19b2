// Waiting for events with SystemLock given up for the wait.
#pragma once

#include <cstdint>

#include "controller/system/l_event.h"

namespace hsdsp {

// Results: the index of the event that was taken (0 when all were waited for), or this.
constexpr std::uint32_t kWaitTimeout = 0x102;
// Milliseconds that mean no time limit.
constexpr std::uint32_t kWaitInfinite = 0xFFFFFFFF;

// Waits until one of the events (or, with waitAll, all at once) is set and takes it. With 0
// milliseconds it only looks, keeping SystemLock; otherwise SystemLock is given up for the
// wait and taken back to the same depth.
std::uint32_t WaitHandles(int count, LEvent* const* events, bool waitAll, std::uint32_t ms);

}  // namespace hsdsp
