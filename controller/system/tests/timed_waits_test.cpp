// Every timed wait of the framework ends when its time has passed on the clock it is handed,
// not a moment earlier: 10 ms a tick for locks and task signals, milliseconds for events and
// sleeps, the same when a lock wait gives SystemLock up for the combined wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "controller/system/l_event.h"
#include "controller/system/l_mutex.h"
#include "controller/system/sleep.h"
#include "controller/system/sync_center.h"
#include "controller/system/system_lock.h"
#include "controller/system/tasks.h"
#include "controller/system/wait_handles.h"
#include "testing/controller/manual_wait_clock.h"
#include "testing/platform/wait_until.h"

namespace hsdsp {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(TimedWaits, EndWhenTheirWholeTimeHasPassedOnTheClock) {
    LMutex held;
    ASSERT_EQ(held.Lock(), 1);
    LEvent first;
    LEvent second;
    LEvent* events[] = {&first, &second};
    second.Set();

    struct Case {
        const char* wait;
        microseconds time;
        // Runs the wait on the waiting thread; true when it timed out as it should.
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"TimedLock(1)", milliseconds(10), [&] { return held.TimedLock(1) == 0; }},
        {"TimedLock(5)", milliseconds(50), [&] { return held.TimedLock(5) == 0; }},
        {"TimedLock(3) holding SystemLock twice", milliseconds(30),
         [&] {
             SystemLock.Lock();
             SystemLock.Lock();
             const bool timedOut = held.TimedLock(3) == 0;
             const bool keptDepth = SystemLock.IsHeldByMe() && SystemLock.Depth() == 2;
             SystemLock.UnlockAll();
             return timedOut && keptDepth;
         }},
        {"WaitHandles any, 30 ms", milliseconds(30),
         [&] { return WaitHandles(1, events, false, 30) == kWaitTimeout; }},
        {"WaitHandles all, 7 ms", milliseconds(7),
         [&] { return WaitHandles(2, events, true, 7) == kWaitTimeout; }},
        {"SleepMs(3)", milliseconds(3), [] { SleepMs(3); return true; }},
        {"SleepTicks(5)", milliseconds(50), [] { SleepTicks(5); return true; }},
        {"TaskWait, 4 ticks", milliseconds(40),
         [] {
             LTask fresh;
             const std::int32_t bit = TaskAllocSignal(&fresh);
             return TaskWait(&fresh, 1u << bit, 4) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        testing::ManualWaitClock clock;
        std::atomic<std::int32_t> waiter{-1};
        std::atomic<bool> ended{false};
        bool timedOut = false;
        std::thread thread([&] {
            waiter = SyncCenter::threadId();
            timedOut = c.run();
            ended = true;
        });
        EXPECT_TRUE(qv::testing::waitUntil([&] { return waiter.load() != -1; }));
        EXPECT_TRUE(clock.AwaitWaiting(waiter));
        clock.Advance(c.time - microseconds(1));
        // It has looked at the new time and waits on.
        EXPECT_TRUE(clock.AwaitWaiting(waiter));
        EXPECT_FALSE(ended.load());
        clock.Advance(microseconds(1));
        EXPECT_TRUE(qv::testing::waitUntil([&] { return ended.load(); }));
        thread.join();
        EXPECT_TRUE(timedOut);
    }
    EXPECT_EQ(held.Unlock(), 0);
}

}  // namespace
}  // namespace hsdsp
