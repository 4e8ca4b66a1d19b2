#include "controller/system/sys_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/system_lock.h"
#include "controller/system/tasks.h"

namespace hsdsp {
namespace {

constexpr std::uint64_t kWrap = 1ull << 32;
constexpr std::uint64_t kTenDaysMs = 864000000;

// A millisecond count that the test moves; it wraps as the multimedia timer does.
struct FakeMs {
    std::atomic<std::uint64_t> ms{0};
    SysClock::MsSource Source() {
        return [this] { return static_cast<std::uint32_t>(ms.load()); };
    }
};

TEST(SysClock, CountsMicrosecondsAndTicksFromTheFirstRead) {
    FakeMs fake;
    fake.ms = 123456;
    SysClock clock(fake.Source());
    EXPECT_FALSE(clock.IsStarted());
    EXPECT_EQ(clock.TimeUs(false), 0);
    EXPECT_TRUE(clock.IsStarted());
    fake.ms += 1000;
    EXPECT_EQ(clock.TimeUs(false), 1000000);
    fake.ms += 7;
    EXPECT_EQ(clock.TimeUs(true), 1007000);
}

TEST(SysClock, GoesOnAcrossTheWrapOfTheMillisecondCount) {
    FakeMs fake;
    fake.ms = kWrap - 16;
    SysClock clock(fake.Source());
    EXPECT_EQ(clock.TimeUs(false), 0);
    fake.ms = kWrap + 16;
    EXPECT_EQ(clock.TimeUs(false), 32000);
}

// Far past one wrap of the count the clock is right only because the anchor moved every ten
// days: elapsed times are whole, from the first read, computed without the code's help.
TEST(SysClock, ReanchorsAfterTenDaysWithoutAJumpAndStaysRightPastManyWraps) {
    FakeMs fake;
    const std::uint64_t origin = 5000;
    fake.ms = origin;
    SysClock clock(fake.Source());
    ASSERT_EQ(clock.TimeUs(false), 0);

    fake.ms = origin + kTenDaysMs;
    EXPECT_EQ(clock.TimeUs(true), 864000000000);  // not beyond ten days: no re-anchoring
    fake.ms = origin + kTenDaysMs + 1;
    const std::int64_t plain = clock.TimeUs(false);
    EXPECT_EQ(plain, 864000001000);
    EXPECT_EQ(clock.TimeUs(true), plain);
    EXPECT_EQ(clock.TimeUs(false), plain);
    fake.ms += 2;
    EXPECT_EQ(clock.TimeUs(false), plain + 2000);

    // Ten days and a bit at a time up to 150 days, re-anchoring at each step.
    std::uint64_t elapsed = kTenDaysMs + 3;
    while (elapsed < 150 * 86400000ull) {
        elapsed += kTenDaysMs + 3600000;
        fake.ms = origin + elapsed;
        ASSERT_EQ(clock.TimeUs(true), static_cast<std::int64_t>(elapsed * 1000));
    }
    EXPECT_GT(elapsed, 3 * kWrap);
    fake.ms += 60000;
    EXPECT_EQ(clock.TimeUs(false), static_cast<std::int64_t>((elapsed + 60000) * 1000));
}

// A reader that read the count just before another thread moved the anchor past it must not
// see the difference wrap (a jump of 2^32 ms).
TEST(SysClock, AReadOverlappingAReanchoringNeverJumps) {
    FakeMs fake;
    fake.ms = 1000;
    // Armed for the test thread's next read; the clock's resync task reads the count too.
    std::atomic<bool> armed{false};
    const std::thread::id reader = std::this_thread::get_id();
    SysClock* self = nullptr;
    SysClock clock([&]() -> std::uint32_t {
        const auto now = static_cast<std::uint32_t>(fake.ms.load());
        if (std::this_thread::get_id() == reader && armed.exchange(false)) {
            // Another thread moves the anchor between this read and its use.
            fake.ms += 5;
            std::thread mover([&] { self->TimeUs(true); });
            mover.join();
        }
        return now;
    });
    self = &clock;
    ASSERT_EQ(clock.TimeUs(false), 0);
    fake.ms = 1000 + kTenDaysMs + 1;
    armed = true;
    const std::int64_t read = clock.TimeUs(false);
    EXPECT_FALSE(armed.load());
    EXPECT_GE(read, static_cast<std::int64_t>((kTenDaysMs + 1) * 1000));
    EXPECT_LE(read, static_cast<std::int64_t>((kTenDaysMs + 6) * 1000));
    EXPECT_EQ(clock.TimeUs(false), static_cast<std::int64_t>((kTenDaysMs + 6) * 1000));
}

TEST(SysClock, ReadersAlwaysSeeAConsistentAnchorAndTotal) {
    FakeMs fake;
    fake.ms = kWrap - 500;
    SysClock clock(fake.Source());
    std::atomic<bool> stop{false};
    std::atomic<bool> wentBack{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            std::int64_t last = 0;
            while (!stop) {
                const std::int64_t now = clock.TimeUs(false);
                if (now < last)
                    wentBack = true;
                last = now;
            }
        });
    // Starts the clock from the readers' threads too, then moves and re-anchors it.
    for (int step = 0; step < 300; ++step) {
        fake.ms += kTenDaysMs / 7;
        clock.TimeUs(true);
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(wentBack.load());
}

TEST(SysClock, RunsOneResyncTaskThatItsStopEnds) {
    FakeMs fake;
    SysClock clock(fake.Source());
    std::vector<std::thread> starters;
    for (int i = 0; i < 4; ++i)
        starters.emplace_back([&] { clock.TimeUs(false); });
    for (std::thread& starter : starters)
        starter.join();
    LTask* resync = nullptr;
    {
        LMutexLock hold(SystemLock);
        resync = clock.ResyncTask();
    }
    ASSERT_NE(resync, nullptr);
    EXPECT_STREQ(resync->name, "GetSysTimeUs() resync");
    EXPECT_EQ(resync->stackSize, 8192);

    const auto start = std::chrono::steady_clock::now();
    clock.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    {
        LMutexLock hold(SystemLock);
        EXPECT_EQ(clock.ResyncTask(), nullptr);
    }
    const auto again = std::chrono::steady_clock::now();
    clock.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(50));
    fake.ms += 20;
    EXPECT_EQ(clock.TimeUs(false), 20000);
}

TEST(SysClock, TheProcessClockFollowsRealTime) {
    const std::int64_t us = GetSysTimeUs(false);
    const std::uint32_t ticks = GetSysTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::int64_t passed = GetSysTimeUs(false) - us;
    EXPECT_GE(passed, 199000);
    EXPECT_LT(passed, 1000000);
    const std::uint32_t tickPassed = GetSysTicks() - ticks;
    EXPECT_GE(tickPassed, 19u);
    EXPECT_LE(tickPassed, 100u);
    EXPECT_EQ(GetSysTimeUs32(), static_cast<std::uint32_t>(GetSysTimeUs(false)) & 0xFFFFFFFFu);
}

}  // namespace
}  // namespace hsdsp
