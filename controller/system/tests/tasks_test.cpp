#include "controller/system/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/sleep.h"
#include "controller/system/sync_center.h"
#include "controller/system/sys_clock.h"
#include "controller/system/system_lock.h"
#include "platform/native_thread.h"
#include "testing/controller/manual_wait_clock.h"
#include "testing/platform/wait_until.h"

namespace hsdsp {
namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
std::uint64_t Word(T* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

template <typename T>
T* FromWord(std::uint64_t word) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(word));
}

TEST(Tasks, SignalBitsAreHandedOutFromEightUpAndFreedForReuse) {
    LTask fresh;
    EXPECT_EQ(TaskAllocSignal(&fresh), 8);
    EXPECT_EQ(TaskAllocSignal(&fresh), 9);
    TaskFreeSignal(&fresh, 8);
    EXPECT_EQ(TaskAllocSignal(&fresh), 8);
    for (int bit = 10; bit < 32; ++bit)
        EXPECT_EQ(TaskAllocSignal(&fresh), bit);
    EXPECT_EQ(TaskAllocSignal(&fresh), -1);
    TaskFreeSignal(&fresh, 32);
    TaskFreeSignal(&fresh, -1);
    EXPECT_EQ(TaskAllocSignal(&fresh), -1);
    EXPECT_EQ(TaskAllocSignal(nullptr), -1);
}

// The stack a task's thread was given, asked for with requested bytes.
std::size_t StackOfATaskWith(std::int32_t requested) {
    std::atomic<std::size_t> size{0};
    LTask* task = TaskCreate(
        "stack probe", 0,
        [](std::uint64_t out, std::uint64_t) {
            FromWord<std::atomic<std::size_t>>(out)->store(
                qv::platform::NativeThread::currentStackSize());
        },
        requested, Word(&size), 0);
    EXPECT_TRUE(TaskJoin(task, 500));
    return size.load();
}

TEST(Tasks, AStackOfAMebibyteOrMoreGoesToTheThreadAndSmallerOnesGetTheDefault) {
    const std::size_t platformDefault = StackOfATaskWith(0);
    ASSERT_GT(platformDefault, 0u);
    for (const std::int32_t small : {4096, 8192, 0xFFFFF}) {
        EXPECT_EQ(StackOfATaskWith(small), platformDefault) << small;
    }
    // Exactly 1 MiB goes to the thread. Where the system gives no thread less than its default
    // (Windows commits the size asked for within the default's reservation), that cannot show.
    constexpr std::int32_t kMebibyte = 0x100000;
    const std::size_t mebibyte = StackOfATaskWith(kMebibyte);
    EXPECT_GE(mebibyte, static_cast<std::size_t>(kMebibyte));
    if (StackOfATaskWith(kMebibyte * 3 / 2) < platformDefault) {
        EXPECT_LT(mebibyte, platformDefault) << "1 MiB was taken for a small stack";
    }
    // Larger than the default stack of both systems (8 MiB here, 2 MiB on Windows); last, since
    // the C library may hand its stack on to later threads that ask for less.
    constexpr std::int32_t kLarge = 32 << 20;
    EXPECT_GE(StackOfATaskWith(kLarge), static_cast<std::size_t>(kLarge));
}

TEST(Tasks, AllocatingABitClearsAStalePendingSignal) {
    LTask fresh;
    TaskSignal(&fresh, 1u << 8);
    ASSERT_EQ(TaskAllocSignal(&fresh), 8);
    EXPECT_EQ(TaskWait(&fresh, 1u << 8, 0), 0u) << "a signal from before the bit was handed out";
}

// Whether the record came to wait (its wanted mask set) in good time.
bool UntilWaiting(const LTask& task) {
    return qv::testing::waitUntil([&] {
        LMutexLock hold(SystemLock);
        return task.wantedSignals != 0;
    });
}

TEST(Tasks, ASignalWithMoreBitsThanWantedWakesTheWaiter) {
    LTask fresh;
    const std::uint32_t wanted = 1u << 8;
    const std::uint32_t extra = 1u << 9;
    std::uint32_t got = 0;
    const auto start = Clock::now();
    std::thread waiter([&] { got = TaskWait(&fresh, wanted, 300); });
    EXPECT_TRUE(UntilWaiting(fresh));
    TaskSignal(&fresh, wanted | extra);
    waiter.join();
    EXPECT_EQ(got, wanted);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500)) << "the wait ran out";
    EXPECT_EQ(TaskWait(&fresh, extra, 0), extra) << "the bit not wanted stays pending";
}

// A waiter holds SystemLock from its look at the pending bits until its wait gives the lock
// up. A signal set meanwhile without the lock would be seen neither by that look nor by the
// wait, which would sleep through it: the signal must wait for the lock.
TEST(Tasks, ASignalWaitsForTheWaiterToGiveSystemLockUp) {
    LTask fresh;
    const std::uint32_t mask = 1u << 8;
    std::atomic<bool> sending{false};
    std::atomic<bool> sent{false};
    std::thread signaller;
    {
        LMutexLock hold(SystemLock);
        EXPECT_EQ(TaskWait(&fresh, mask, 0), 0u);
        signaller = std::thread([&] {
            sending = true;
            TaskSignal(&fresh, mask);
            sent = true;
        });
        // The signal is held back once its sender waits for SystemLock.
        EXPECT_TRUE(qv::testing::waitUntil([&] { return sending.load(); }));
        EXPECT_TRUE(qv::testing::waitUntil([] { return SystemLock.Waiting() > 0; }))
            << "the signaller never waited for SystemLock within 10 s";
        EXPECT_FALSE(sent.load()) << "the signal went in while the waiter held SystemLock";
        const auto start = Clock::now();
        EXPECT_EQ(TaskWait(&fresh, mask, 300), mask);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    }
    signaller.join();
}

TEST(Tasks, ASignalSentBeforeTheWaitIsTakenAtOnceAndOnlyOnce) {
    LTask* me = TaskGetCurrent();
    const std::int32_t bit = TaskAllocSignal(me);
    ASSERT_GE(bit, 8);
    const std::uint32_t mask = 1u << bit;
    const std::uint32_t other = 1u << 31;
    TaskSignal(me, mask | other);
    const auto start = Clock::now();
    EXPECT_EQ(TaskWait(me, mask, 500), mask);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(TaskWait(me, mask, 0), 0u);
    EXPECT_EQ(TaskWait(me, mask, 2), 0u);
    EXPECT_EQ(TaskWait(nullptr, mask, 2), 0u);
    TaskFreeSignal(me, bit);
}

TEST(Tasks, AFurtherEventEndsTheWaitWithoutBits) {
    LTask* me = TaskGetCurrent();
    const std::int32_t bit = TaskAllocSignal(me);
    LEvent event;
    LEvent* events[] = {&event};
    event.Set();
    EXPECT_EQ(TaskWait(me, 1u << bit, 500, 1, events), 0u);
    // Set only once the wait is under way, so it is the event that ends it.
    std::thread setter([&] {
        EXPECT_TRUE(UntilWaiting(*me));
        event.Set();
    });
    const auto start = Clock::now();
    EXPECT_EQ(TaskWait(me, 1u << bit, 500, 1, events), 0u);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    setter.join();
    TaskFreeSignal(me, bit);
}

TEST(Tasks, ProgramThreadsGetTheirOwnLastingRecordsAlsoBeyondThePool) {
    LTask* me = TaskGetCurrent();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(TaskGetCurrent(), me);
    EXPECT_STREQ(me->name, "Auto generated Task");
    EXPECT_TRUE(me->permanent);

    // More threads than the pool holds records.
    std::vector<LTask*> records(12, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < records.size(); ++i)
        threads.emplace_back([&records, i] {
            records[i] = TaskGetCurrent();
            if (TaskGetCurrent() != records[i])
                records[i] = nullptr;
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<LTask*> distinct{me};
    for (LTask* record : records) {
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->name, "Auto generated Task");
        EXPECT_TRUE(record->permanent);
        distinct.insert(record);
    }
    EXPECT_EQ(distinct.size(), records.size() + 1);
}

struct Worker {
    std::atomic<LTask*> self{nullptr};
    std::atomic<std::uint32_t> mask{0};
    std::atomic<std::uint32_t> received{0};
    std::atomic<bool> leave{false};
};

void WorkerEntry(std::uint64_t user1, std::uint64_t) {
    auto* worker = FromWord<Worker>(user1);
    LTask* me = TaskGetCurrent();
    const std::uint32_t mask = 1u << TaskAllocSignal(me);
    worker->self = me;
    worker->mask = mask;
    while (!worker->leave)
        worker->received |= TaskWait(me, mask, 100);
}

TEST(Tasks, ATaskStartsRunsUntilSignalledAndIsJoinedByName) {
    Worker worker;
    LTask* task = TaskCreate("Stage Left Worker", 3, &WorkerEntry, 4096, Word(&worker), 0);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->name, "Stage Left Worker");
    EXPECT_EQ(task->priority, 3);
    EXPECT_EQ(task->stackSize, 4096);
    EXPECT_FALSE(task->permanent);
    EXPECT_EQ(TaskGetCurrent("STAGE left WORKER"), task);
    EXPECT_EQ(TaskGetCurrent("Stage Left"), nullptr);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return worker.mask != 0; }));
    EXPECT_EQ(worker.self.load(), task);

    // Still running: the join runs out of time.
    const auto start = Clock::now();
    EXPECT_FALSE(TaskJoin(task, 5));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

    worker.leave = true;
    TaskSignal(task, worker.mask);
    EXPECT_TRUE(TaskJoin(task, 500));
    EXPECT_EQ(worker.received.load(), worker.mask.load());
    EXPECT_EQ(TaskGetCurrent("Stage Left Worker"), nullptr);
    // Ended and unregistered: true at once.
    EXPECT_TRUE(TaskJoin(task, 0));
    EXPECT_FALSE(TaskJoin(nullptr, 10));
}

// Set when the task's thread has finished its thread-local clean-up, after its task ended.
std::atomic<bool> gThreadLeft{false};

struct LeavesSlowly {
    ~LeavesSlowly() {
        // The slow clean-up is what the test is about, not a wait for something.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gThreadLeft = true;
    }
};

void SlowLeavingEntry(std::uint64_t, std::uint64_t) {
    thread_local LeavesSlowly slow;
    static_cast<void>(&slow);
}

TEST(Tasks, AJoinReturnsOnlyOnceTheThreadHasLeft) {
    gThreadLeft = false;
    LTask* task = TaskCreate("slow leaver", 0, &SlowLeavingEntry, 0, 0, 0);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(TaskJoin(task, 1000));
    EXPECT_TRUE(gThreadLeft.load());
}

TEST(Tasks, AJoinHeldUnderSystemLockLetsTheTaskEnd) {
    Worker worker;
    LTask* task = TaskCreate("under lock", 0, &WorkerEntry, 0, Word(&worker), 0);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return worker.mask != 0; }));
    SystemLock.Lock();
    worker.leave = true;
    TaskSignal(task, worker.mask);
    EXPECT_TRUE(TaskJoin(task, 500));
    EXPECT_EQ(SystemLock.Depth(), 1);
    SystemLock.Unlock();
}

// A task's end signals the joins waiting for it. Without the signal a join would notice the
// end only at its next look at the thread, a tick later on the clock, which stands still here.
TEST(Tasks, ATaskThatEndsWakesItsJoinerAtOnce) {
    testing::ManualWaitClock clock;
    std::atomic<bool> leave{false};
    LTask* task = TaskCreate(
        "ends when told", 0,
        [](std::uint64_t flag, std::uint64_t) {
            while (!FromWord<std::atomic<bool>>(flag)->load())
                std::this_thread::yield();
        },
        0, Word(&leave), 0);
    ASSERT_NE(task, nullptr);
    std::atomic<std::int32_t> joiner{-1};
    std::atomic<bool> joined{false};
    bool ended = false;
    std::thread thread([&] {
        joiner = SyncCenter::threadId();
        ended = TaskJoin(task, 1000);
        joined = true;
    });
    EXPECT_TRUE(qv::testing::waitUntil([&] { return joiner.load() != -1; }));
    EXPECT_TRUE(clock.AwaitWaiting(joiner));
    leave = true;
    EXPECT_TRUE(qv::testing::waitUntil([&] { return joined.load(); }))
        << "the join went on waiting after its task ended";
    // Lets a join that missed the end look again.
    while (!joined) {
        clock.Advance(std::chrono::milliseconds(100));
        std::this_thread::yield();
    }
    thread.join();
    EXPECT_TRUE(ended);
}

std::atomic<bool> lateTaskStarted{false};

void SleepThenLeave(std::uint64_t, std::uint64_t) {
    lateTaskStarted = true;
    // Still running when the process exits: the exit must wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::fputs("task thread left\n", stderr);
}

// Unloading code under a live thread crashes; the exit waits for the thread to be gone.
TEST(TasksDeathTest, TheProcessExitWaitsForTasksThatStillRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TaskCreate("finishing late", 0, &SleepThenLeave, 0, 0, 0);
            // Windows starts no thread while the process runs its exit handlers, so the exit
            // waits until the task's thread runs (a loaded machine may take a while).
            for (int i = 0; i < 5000 && !lateTaskStarted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "task thread left");
}

// The first use of the framework in a process: several threads at once take SystemLock,
// sleep with it, and make their task records, while the clock's start creates its own task.
TEST(TasksDeathTest, FirstUseFromManyThreadsSetsUpOnceWithOneResyncTask) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::thread> threads;
            std::atomic<int> ready{0};
            for (int i = 0; i < 6; ++i)
                threads.emplace_back([&] {
                    ++ready;
                    while (ready.load() < 6)
                        std::this_thread::yield();
                    SleepMs(1);
                    TaskGetCurrent();
                });
            for (std::thread& thread : threads)
                thread.join();
            LTask* resync = TaskGetCurrent("GetSysTimeUs() resync");
            const bool one = resync != nullptr && ProcessClock().ResyncTask() == resync;
            GetSysTimeUsStop();
            std::exit(one && TaskGetCurrent("GetSysTimeUs() resync") == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hsdsp
