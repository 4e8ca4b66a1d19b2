// A clock for the framework's timed waits that stands still until the test moves it: a time-out
// is reached by Advance, never by waiting, so a test can show that a wait of 50 ms is still
// waiting at 49.999 ms and ends at 50 ms. It is the clock of every timed lock, event and sleep
// wait of the process for its lifetime: make it before the waits it measures start and let it
// go only after they have ended (a thread of the process still waiting on it when it goes,
// such as a task waiting for its signals, moves to the clock it replaced).
#pragma once

#include <chrono>
#include <cstdint>
#include <set>

#include "controller/system/wait_clock.h"

namespace hsdsp::testing {

class ManualWaitClock final : public WaitClock {
  public:
    ManualWaitClock();
    ~ManualWaitClock() override;

    std::chrono::microseconds Now() override;
    void Block(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
               std::chrono::microseconds left) override;

    // Moves the time on and wakes every timed wait to look at it.
    void Advance(std::chrono::microseconds by);
    // Whether the thread (SyncCenter::threadId) is in a timed wait that has looked at the
    // present time and found its deadline still ahead.
    bool IsWaiting(std::int32_t thread);
    // Waits, at most 10 s, until IsWaiting(thread) holds; false when it never did.
    bool AwaitWaiting(std::int32_t thread);

  private:
    // Under the SyncCenter's mutex.
    std::chrono::microseconds now_;
    std::set<std::int32_t> waiting_;
    // Threads inside Block, and where the destructor waits for them to leave.
    int blocked_ = 0;
    std::condition_variable allOut_;
    WaitClock* previous_ = nullptr;
};

}  // namespace hsdsp::testing
