/*
 * Measures timed waits on the steady clock, so changes to the system's date do not stretch or
 * shorten them.
 */
#include "controller/system/steady_wait_clock.h"

#include "controller/system/never_destroyed.h"

namespace hsdsp {

SteadyWaitClock& SteadyWaitClock::get() {
    static NeverDestroyed<SteadyWaitClock> clock;
    return clock.get();
}

std::chrono::microseconds SteadyWaitClock::Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyWaitClock::Block(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
                            std::chrono::microseconds left) {
    // May return early, on a notification or a spurious wake-up; SyncCenter::WaitFor loops and
    // measures the rest again.
    changed.wait_for(held, left);
}

}  // namespace hsdsp
