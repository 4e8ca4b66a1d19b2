/*
 * Puts the calling thread to sleep on the SyncCenter's clock, giving up every level of SystemLock
 * first and taking the same depth back afterwards.
 */
#include "controller/system/sleep.h"

#include <chrono>

#include "controller/system/sync_center.h"
#include "controller/system/sync_center_lock.h"
#include "controller/system/system_lock.h"

namespace hsdsp {

std::int64_t TicksToMs(std::int32_t ticks) {
    if (ticks <= 0)
        return 0;
    return ticks > 214748364 ? ticks : std::int64_t{ticks} * 10;
}

void SleepMs(std::int32_t ms) {
    if (ms <= 0)
        return;
    const std::int32_t depth = SystemLock.UnlockAll();
    {
        auto& center = SyncCenter::get();
        SyncCenterLock held;
        // The predicate never holds, so a wake-up only reads the clock again and the wait ends
        // once ms has passed on it.
        center.WaitFor(center.clockMoved, held.Held(), std::chrono::milliseconds(ms),
                       [] { return false; });
    }
    SystemLock.RelockAll(depth);
}

void SleepTicks(std::int32_t ticks) {
    // Fits 32 bits after the conversion: 214748364 ticks give 2147483640, and larger counts come
    // back unchanged.
    const std::int64_t ms = TicksToMs(ticks);
    if (ms > 0)
        SleepMs(static_cast<std::int32_t>(ms));
}

}  // namespace hsdsp
