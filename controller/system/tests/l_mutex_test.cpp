/*
 * Checks a recursive lock whose calls return the caller's depth, with 0 for a wait that ran out or
 * a release that left nothing held. The later tests pair it with SystemLock, which a thread gives
 * up while it waits for another lock or sleeps and gets back at its old depth. Threads are steered
 * by atomic flags, so a contender starts only once the lock it wants is known to be held.
 * SystemLock outlives each test, so every test that takes it must also release it fully.
 */
#include "controller/system/l_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/sleep.h"
#include "controller/system/system_lock.h"
#include "testing/platform/wait_until.h"

namespace hsdsp {
namespace {

using Clock = std::chrono::steady_clock;

// The cast cuts fractions off, so 49.9 ms reads as 49 and a lower bound is never met by rounding
// up.
std::int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Also called on the tests' own threads, where a failure is reported and the thread goes on.
void WaitFor(const std::atomic<bool>& flag) {
    if (!qv::testing::waitUntil([&] { return flag.load(); }))
        ADD_FAILURE() << "the other thread never got there";
}

TEST(LMutex, DepthCountsUpAndDownAndFreesTheOwnerAtZero) {
    LMutex lock;
    EXPECT_EQ(lock.Lock(), 1);
    EXPECT_EQ(lock.Lock(), 2);
    EXPECT_EQ(lock.TimedLock(0), 3);
    EXPECT_TRUE(lock.IsHeldByMe());
    EXPECT_EQ(lock.Unlock(), 2);
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(lock.Owner(), -1);
    // Unlocking a free lock answers 0 as well, so 0 alone does not prove that this call released
    // anything.
    EXPECT_EQ(lock.Unlock(), 0);
}

TEST(LMutex, AnotherThreadCannotTakeOrReleaseAHeldLock) {
    LMutex lock;
    ASSERT_EQ(lock.Lock(), 1);
    const std::int32_t owner = lock.Owner();
    std::int32_t polled = -1;
    std::int32_t released = -1;
    std::int32_t timed = -1;
    std::int64_t waitedMs = 0;
    std::thread other([&] {
        polled = lock.TimedLock(0);
        // A thread that is not the owner also gets 0 here; the Owner and Depth checks after the
        // join show that the lock was left alone.
        released = lock.Unlock();
        const auto start = Clock::now();
        timed = lock.TimedLock(5);
        waitedMs = MsSince(start);
    });
    // The results are plain variables, so they may be read only after the join.
    other.join();
    EXPECT_EQ(polled, 0);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(timed, 0);
    // The wait is given in ticks of 10 ms, so 5 ticks are 50 ms; the bound leaves 5 ms of slack.
    EXPECT_GE(waitedMs, 45);
    EXPECT_EQ(lock.Owner(), owner);
    EXPECT_EQ(lock.Depth(), 1);
    EXPECT_EQ(lock.Unlock(), 0);
    std::thread taker([&] {
        polled = lock.TimedLock(0);
        lock.Unlock();
    });
    taker.join();
    EXPECT_EQ(polled, 1);
}

TEST(LMutex, ALockNeverCreatedIsCreatedOnceByItsFirstUseFromTwoThreads) {
    for (int round = 0; round < 100; ++round) {
        // Only the first use creates the lock, so each round needs a new one to run the race
        // again.
        LMutex lock{LMutex::NotCreated{}};
        ASSERT_FALSE(lock.IsCreated());
        std::atomic<int> tried{0};
        std::atomic<int> taken{0};
        auto contender = [&] {
            const std::int32_t depth = lock.TimedLock(0);
            taken += depth > 0 ? 1 : 0;
            ++tried;
            // Hold on until both have tried, so two locks made on first use would both pass.
            EXPECT_TRUE(qv::testing::waitUntil([&] { return tried.load() >= 2; }));
            if (depth > 0)
                lock.Unlock();
        };
        std::thread a(contender);
        std::thread b(contender);
        a.join();
        b.join();
        ASSERT_EQ(taken.load(), 1) << "round " << round;
        EXPECT_TRUE(lock.IsCreated());
    }
}

TEST(LMutex, KeepsEveryUpdateOfSharedStateUnderContention) {
    LMutex lock;
    // Deliberately not atomic: the lock alone protects it. The end of the inner guard must only
    // lower the depth from 2 to 1, since the outer one still holds.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                LMutexLock outer(lock);
                LMutexLock inner(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 6 * 2000);
}

// A thread that holds SystemLock and waits for another lock gives SystemLock up meanwhile and
// gets both back together, SystemLock at its old depth.
TEST(LMutex, WaitingForAnotherLockLetsOthersTakeSystemLock) {
    LMutex second;
    std::atomic<bool> secondHeld{false};
    std::atomic<bool> releaseSecond{false};
    std::thread holder([&] {
        second.Lock();
        secondHeld = true;
        WaitFor(releaseSecond);
        second.Unlock();
    });
    // If the waiter came before the lock was held, it would take it without waiting and never give
    // SystemLock up.
    WaitFor(secondHeld);

    std::atomic<std::int32_t> got{-1};
    std::atomic<std::int32_t> systemDepth{-1};
    std::atomic<bool> systemMine{false};
    std::atomic<bool> waiterHasSystem{false};
    std::thread waiter([&] {
        SystemLock.Lock();
        // Taken twice so that the old depth, 2, can be told from a plain retake, which would give
        // 1.
        SystemLock.Lock();
        waiterHasSystem = true;
        got = second.TimedLock(LMutex::kForever);
        systemDepth = SystemLock.Depth();
        systemMine = SystemLock.IsHeldByMe();
        second.Unlock();
        SystemLock.Unlock();
        SystemLock.Unlock();
    });
    WaitFor(waiterHasSystem);
    // Only possible while the waiter has given SystemLock up.
    EXPECT_EQ(SystemLock.TimedLock(500), 1);
    EXPECT_EQ(got.load(), -1);
    // The waiter needs both locks to return, so SystemLock must be free again before the joins
    // below.
    SystemLock.Unlock();
    releaseSecond = true;
    waiter.join();
    holder.join();
    EXPECT_EQ(got.load(), 1);
    EXPECT_EQ(systemDepth.load(), 2);
    EXPECT_TRUE(systemMine.load());
}

// The socket layer's order: a sender holds its send lock and takes SystemLock back after each
// wait that gave it up, while a closer holds SystemLock and wants the send lock.
TEST(LMutex, ACloserGetsTheSendLockWhileTheSenderKeepsTakingSystemLockBack) {
    LMutex sendLock;
    std::atomic<bool> sending{false};
    std::atomic<int> waits{0};
    std::thread sender([&] {
        LMutexLock system(SystemLock);
        LMutexLock send(sendLock);
        sending = true;
        for (int i = 0; i < 20; ++i) {
            // Sleeping gives up SystemLock but keeps the send lock, which lets the closer in; the
            // count rises only after SystemLock has been taken back.
            SleepMs(2);
            ++waits;
        }
    });
    WaitFor(sending);
    {
        LMutexLock system(SystemLock);
        LMutexLock again(SystemLock);
        // If this wait kept SystemLock, the sender could not come back from its sleep to release
        // the send lock, and the wait would run out.
        EXPECT_EQ(sendLock.TimedLock(500), 1);
        // The send lock is freed only when the sender's loop has ended, so all 20 sleeps must be
        // counted by now.
        EXPECT_EQ(waits.load(), 20);
        EXPECT_EQ(SystemLock.Depth(), 2);
        EXPECT_TRUE(SystemLock.IsHeldByMe());
        sendLock.Unlock();
    }
    sender.join();
}

TEST(LMutex, ATimedOutWaitGivesSystemLockBackAtItsDepth) {
    LMutex held;
    std::atomic<bool> isHeld{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        held.Lock();
        isHeld = true;
        WaitFor(done);
        held.Unlock();
    });
    WaitFor(isHeld);
    SystemLock.Lock();
    SystemLock.Lock();
    SystemLock.Lock();
    EXPECT_EQ(held.TimedLock(3), 0);
    EXPECT_EQ(SystemLock.Depth(), 3);
    EXPECT_TRUE(SystemLock.IsHeldByMe());
    // UnlockAll drops every level at once and returns how many there were.
    EXPECT_EQ(SystemLock.UnlockAll(), 3);
    EXPECT_EQ(SystemLock.Owner(), -1);
    done = true;
    holder.join();
}

TEST(Sleep, TicksBecomeMillisecondsUnlessTheyWouldOverflow) {
    struct Case {
        std::int32_t ticks;
        std::int64_t ms;
    };
    // A tick is 10 ms while the product fits 32 signed bits: 214748364 gives 2147483640, just
    // under 2147483647. One tick more would give 2147483650, so from there the count comes back
    // unchanged. Negative ticks become 0.
    const Case cases[] = {
        {-5, 0},
        {0, 0},
        {1, 10},
        {5, 50},
        {214748364, 2147483640},
        {214748365, 214748365},
        {300000000, 300000000},
        {0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicksToMs(c.ticks), c.ms) << c.ticks << " ticks";
}

TEST(Sleep, GivesSystemLockUpWhileSleepingAndTakesItBackAtItsDepth) {
    SystemLock.Lock();
    SystemLock.Lock();
    std::atomic<std::int32_t> taken{-1};
    std::thread other([&] {
        // Can succeed only during the sleep below, as the main thread holds SystemLock before and
        // after it. The time limit also keeps the join, made with SystemLock held, from hanging.
        taken = SystemLock.TimedLock(500);
        SystemLock.Unlock();
    });
    const auto start = Clock::now();
    SleepTicks(5);
    EXPECT_GE(MsSince(start), 50);
    other.join();
    EXPECT_EQ(taken.load(), 1);
    EXPECT_EQ(SystemLock.Depth(), 2);
    EXPECT_TRUE(SystemLock.IsHeldByMe());
    SystemLock.Unlock();
    SystemLock.Unlock();

    // Zero and negative times must return without a real wait.
    const auto quick = Clock::now();
    SleepTicks(0);
    SleepTicks(-3);
    SleepMs(0);
    EXPECT_LT(MsSince(quick), 20);
}

}  // namespace
}  // namespace hsdsp
