/*
 * Creates the process's single center on first use, numbers threads, and swaps the clock that
 * timed waits measure.
 */
#include "controller/system/sync_center.h"

#include <atomic>

#include "controller/system/never_destroyed.h"
#include "controller/system/steady_wait_clock.h"
#include "controller/system/sync_center_lock.h"

namespace hsdsp {

SyncCenter::SyncCenter() : clock_(&SteadyWaitClock::get()) {}

SyncCenter& SyncCenter::get() {
    static NeverDestroyed<SyncCenter> center;
    return center.get();
}

std::int32_t SyncCenter::threadId() {
    static std::atomic<std::int32_t> next{1};
    // Each thread draws its number on its first call and keeps it; only uniqueness matters, so
    // relaxed order is enough.
    thread_local const std::int32_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

WaitClock& SyncCenter::UseClock(WaitClock& clock) {
    const SyncCenterLock held;
    WaitClock& previous = *clock_;
    clock_ = &clock;
    // Waiters blocked on the old clock must wake to measure what is left on the new one.
    ClockMoved();
    return previous;
}

void SyncCenter::ClockMoved() {
    lockReleased.notify_all();
    eventSet.notify_all();
    clockMoved.notify_all();
}

}  // namespace hsdsp
