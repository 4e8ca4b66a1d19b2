// The one mutex and condition variables that manage the state of every LMutex and LEvent of
// the process. Keeping all of that state under one mutex is what allows a thread to wait for
// two objects at once and take both together. The mutex is taken only through SyncCenterLock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "controller/system/never_destroyed.h"
#include "controller/system/wait_clock.h"

namespace hsdsp {

class SyncCenter {
  public:
    static SyncCenter& get();

    // A small number that names the calling thread for the owner field of locks; never -1.
    static std::int32_t threadId();

    // Makes clock the one that timed waits measure and returns the one it replaces. A wait
    // that runs across the change keeps the deadline it took from the old clock.
    WaitClock& UseClock(WaitClock& clock);
    // Wakes every wait to look at the time again; called, with the mutex held, by a clock that
    // has moved.
    void ClockMoved();

    // With the mutex held (a SyncCenterLock's): waits on changed until ready() holds (true) or
    // `wait` has passed on the clock (false).
    template <typename Ready>
    bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
                 std::chrono::microseconds wait, Ready ready) {
        const std::chrono::microseconds deadline = clock_->Now() + wait;
        while (!ready()) {
            const std::chrono::microseconds left = deadline - clock_->Now();
            if (left <= std::chrono::microseconds::zero())
                return false;
            clock_->Block(changed, held, left);
        }
        return true;
    }

    // Notified whenever a lock is released: waited on by threads that want locks.
    std::condition_variable lockReleased;
    // Notified whenever an event is set: waited on by threads that wait for events. Kept apart
    // from the locks' so that the many releases of SystemLock do not wake every thread that
    // waits for an event (a task waiting for its signals) only to find it not set.
    std::condition_variable eventSet;
    // Notified only when the clock moves: what sleeps wait on.
    std::condition_variable clockMoved;

  private:
    friend class NeverDestroyed<SyncCenter>;
    friend class SyncCenterLock;
    SyncCenter();

    std::mutex mutex_;
    // Under the mutex.
    WaitClock* clock_;
};

}  // namespace hsdsp
