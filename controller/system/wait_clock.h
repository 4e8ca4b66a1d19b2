// The clock that the timed waits of locks, events and sleeps measure. The process runs on the
// steady clock (SteadyWaitClock); a test hands in a clock of its own through
// SyncCenter::UseClock, so a time-out is reached by moving that clock instead of by waiting.
//
// It counts microseconds apart from the framework's 10 ms tick count, which starts itself
// under SystemLock through these very waits and would round a short lock time-out to its ticks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace hsdsp {

class WaitClock {
  public:
    WaitClock() = default;
    WaitClock(const WaitClock&) = delete;
    WaitClock& operator=(const WaitClock&) = delete;
    virtual ~WaitClock() = default;

    // Time from a start of the clock's own, never going back. Called with the SyncCenter's
    // mutex held.
    virtual std::chrono::microseconds Now() = 0;
    // Blocks on changed until it is notified or about `left` of this clock's time has passed;
    // it may return earlier, the caller looks at the time again. `held` holds the SyncCenter's
    // mutex and holds it again on return.
    virtual void Block(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
                       std::chrono::microseconds left) = 0;
};

}  // namespace hsdsp
