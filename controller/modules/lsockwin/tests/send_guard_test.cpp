// The send turn gives back exactly what it took, on every way out of its scope.
#include "controller/modules/lsockwin/send_guard.h"

#include <gtest/gtest.h>

#include <thread>

#include "controller/system/l_mutex.h"

namespace hsdsp {
namespace {

// Whether another thread could take the lock at once (and gives it back if so).
bool FreeForAnotherThread(LMutex& lock) {
    bool taken = false;
    std::thread other([&] {
        taken = lock.TimedLock(0) != 0;
        if (taken)
            lock.Unlock();
    });
    other.join();
    return taken;
}

TEST(SendGuard, ASecondWriterGetsNothingAndTakesNothingAway) {
    LMutex lock;
    bool busy = false;
    {
        const SendGuard first = SendGuard::Claim(lock, busy);
        ASSERT_TRUE(first.Holds());
        EXPECT_TRUE(busy);
        EXPECT_EQ(lock.Depth(), 1);
        {
            const SendGuard second = SendGuard::Claim(lock, busy);
            EXPECT_FALSE(second.Holds());
        }
        // The refused writer's end leaves the first writer's flag and lock alone.
        EXPECT_TRUE(busy);
        EXPECT_EQ(lock.Depth(), 1);
        EXPECT_FALSE(FreeForAnotherThread(lock));
    }
    EXPECT_FALSE(busy);
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

TEST(SendGuard, ATimerTakesOnlyAFreeLockAndLeavesTheFlagToTheWritersInside) {
    LMutex lock;
    bool busy = false;
    {
        const SendGuard timer = SendGuard::TryNow(lock);
        ASSERT_TRUE(timer.Holds());
        EXPECT_FALSE(busy);
        // A flush made by the timer claims its own turn inside.
        const SendGuard flush = SendGuard::Claim(lock, busy);
        EXPECT_TRUE(flush.Holds());
        EXPECT_EQ(lock.Depth(), 2);
    }
    EXPECT_FALSE(busy);
    EXPECT_TRUE(FreeForAnotherThread(lock));

    bool timerHeld = true;
    {
        const SendGuard writer = SendGuard::Claim(lock, busy);
        std::thread timerThread([&] { timerHeld = SendGuard::TryNow(lock).Holds(); });
        timerThread.join();
        EXPECT_EQ(lock.Depth(), 1);
    }
    EXPECT_FALSE(timerHeld);
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

}  // namespace
}  // namespace hsdsp
