/*
 * Sets events from the test thread or a helper, then checks the index WaitHandles returns and
 * waits again to see which sets were used up. A wait of 0 milliseconds serves as a probe, since a
 * set event answers at once and a spent one times out.
 */
#include "controller/system/wait_handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "controller/system/system_lock.h"

namespace hsdsp {
namespace {

using Clock = std::chrono::steady_clock;

TEST(WaitHandles, TakesTheFirstSetEventOnceOrTimesOut) {
    LEvent a;
    LEvent b;
    LEvent* both[] = {&a, &b};
    EXPECT_EQ(WaitHandles(2, both, false, 0), kWaitTimeout);
    b.Set();
    EXPECT_EQ(WaitHandles(2, both, false, 0), 1u);
    // Automatic reset: the set was taken by the wait.
    const auto start = Clock::now();
    EXPECT_EQ(WaitHandles(2, both, false, 30), kWaitTimeout);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    a.Set();
    b.Set();
    // With both set the lowest index wins, and b keeps its set for the next call, which returns 1.
    EXPECT_EQ(WaitHandles(2, both, false, 0), 0u);
    EXPECT_EQ(WaitHandles(2, both, false, 0), 1u);
    b.Set();
    b.Reset();
    EXPECT_EQ(WaitHandles(2, both, false, 0), kWaitTimeout);
}

TEST(WaitHandles, WaitingForAllTakesNothingUntilEveryEventIsSet) {
    LEvent a;
    LEvent b;
    LEvent* both[] = {&a, &b};
    a.Set();
    EXPECT_EQ(WaitHandles(2, both, true, 10), kWaitTimeout);
    b.Set();
    EXPECT_EQ(WaitHandles(2, both, true, 0), 0u);
    // The wait for all reset both events, so each one alone now times out.
    EXPECT_EQ(WaitHandles(1, both, false, 0), kWaitTimeout);
    EXPECT_EQ(WaitHandles(1, both + 1, false, 0), kWaitTimeout);
}

TEST(WaitHandles, GivesSystemLockUpSoAnotherThreadCanSetTheEvent) {
    LEvent event;
    LEvent* list[] = {&event};
    SystemLock.Lock();
    SystemLock.Lock();
    std::thread setter([&] {
        SystemLock.Lock();
        event.Set();
        SystemLock.Unlock();
    });
    // The setter needs SystemLock, so this unlimited wait ends only because both levels are given
    // up.
    EXPECT_EQ(WaitHandles(1, list, false, kWaitInfinite), 0u);
    EXPECT_EQ(SystemLock.Depth(), 2);
    EXPECT_TRUE(SystemLock.IsHeldByMe());
    SystemLock.Unlock();
    SystemLock.Unlock();
    setter.join();
}

}  // namespace
}  // namespace hsdsp
