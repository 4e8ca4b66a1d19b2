#include "testing/controller/manual_wait_clock.h"

#include "controller/system/steady_wait_clock.h"
#include "controller/system/sync_center.h"
#include "controller/system/sync_center_lock.h"
#include "testing/platform/wait_until.h"

namespace hsdsp::testing {

// It starts at the steady clock's time, so a wait of another thread that began before it
// (a task of the process waiting for its signals) keeps about the deadline it had.
ManualWaitClock::ManualWaitClock() : now_(SteadyWaitClock::get().Now()) {
    // Last, once everything a waiting thread may read is made.
    previous_ = &SyncCenter::get().UseClock(*this);
}

ManualWaitClock::~ManualWaitClock() {
    auto& center = SyncCenter::get();
    // Every wait wakes and looks at the previous clock from now on; a thread still inside
    // Block is let out before the clock goes.
    center.UseClock(*previous_);
    SyncCenterLock held;
    allOut_.wait(held.Held(), [&] { return blocked_ == 0; });
}

std::chrono::microseconds ManualWaitClock::Now() {
    return now_;
}

void ManualWaitClock::Block(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
                            std::chrono::microseconds left) {
    static_cast<void>(left);
    const std::int32_t me = SyncCenter::threadId();
    waiting_.insert(me);
    ++blocked_;
    changed.wait(held);
    waiting_.erase(me);
    if (--blocked_ == 0)
        allOut_.notify_all();
}

void ManualWaitClock::Advance(std::chrono::microseconds by) {
    const SyncCenterLock held;
    now_ += by;
    // Nobody has looked at the new time yet.
    waiting_.clear();
    SyncCenter::get().ClockMoved();
}

bool ManualWaitClock::IsWaiting(std::int32_t thread) {
    const SyncCenterLock held;
    return waiting_.count(thread) != 0;
}

bool ManualWaitClock::AwaitWaiting(std::int32_t thread) {
    return qv::testing::waitUntil([&] { return IsWaiting(thread); });
}

}  // namespace hsdsp::testing
