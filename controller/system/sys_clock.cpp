/*
 * Extends a wrapping 32-bit millisecond count to 64-bit microseconds by adding the time since an
 * anchor to the total stored with it. The first read starts the clock and its resync task. Readers
 * take no lock for the sum: they retry when the sequence count shows that the pair changed under
 * them, while writers take turns under SystemLock. Stop ends the task through a flag and a signal,
 * then joins it.
 */
#include "controller/system/sys_clock.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/never_destroyed.h"
#include "controller/system/system_lock.h"
#include "controller/system/tasks.h"
#include "platform/library_threads.h"
#include "platform/timer_resolution.h"

namespace hsdsp {

namespace {

// The cast keeps the low 32 bits; TimeUs allows for the wrap.
std::uint32_t SteadyMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

SysClock::SysClock(MsSource source) : source_(std::move(source)) {}

void SysClock::Store(std::uint32_t anchor, std::int64_t total) {
    // Release stores keep the odd count ahead of the new values for any reader that sees them.
    const std::uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    anchor_.store(anchor, std::memory_order_release);
    total_.store(total, std::memory_order_release);
    sequence_.store(sequence + 2, std::memory_order_release);
}

void SysClock::Start() {
    LMutexLock hold(SystemLock);
    // Several threads can find the clock not started and queue here; only the first may set the
    // anchor.
    if (started_.load(std::memory_order_relaxed))
        return;
    qv::platform::beginMillisecondTimer();
    Store(source_(), 0);
    // Set before the task is created: TaskHandle::Start reads the process clock through the
    // registry's set-up, and would enter Start again if it still counted as not started.
    started_.store(true, std::memory_order_release);
    resyncTask_ = TaskHandle::Start("GetSysTimeUs() resync", 0, 8192, [this] { Resync(); });
    if (!resyncTask_)
        return;
    if (registerStopAtExit_)
        std::atexit([] {
            // Threads ended by the system may have left SystemLock held, and Stop would then wait
            // for it without end.
            if (!qv::platform::exitHasEndedOtherThreads())
                GetSysTimeUsStop();
        });
}

std::int64_t SysClock::TimeUs(bool reanchor) {
    if (!started_.load(std::memory_order_acquire))
        Start();
    std::uint32_t elapsed = 0;
    std::int64_t result = 0;
    for (;;) {
        const std::uint32_t sequence = sequence_.load(std::memory_order_acquire);
        if ((sequence & 1) != 0) {
            std::this_thread::yield();
            continue;
        }
        const std::uint32_t anchor = anchor_.load(std::memory_order_acquire);
        const std::int64_t total = total_.load(std::memory_order_acquire);
        // Read after the pair: a count read before a re-anchoring could lie before the new
        // anchor and make the difference wrap.
        const std::uint32_t now = source_();
        if (sequence_.load(std::memory_order_relaxed) != sequence)
            continue;
        // Unsigned subtraction survives one wrap: anchor 4294967000 and now 704 give 1000 ms, so
        // 1000000 us are added to the total.
        elapsed = now - anchor;
        result = std::int64_t{elapsed} * 1000 + total;
        break;
    }
    if (reanchor && elapsed > kReanchorMs) {
        LMutexLock hold(SystemLock);
        // Another thread may have moved the anchor meanwhile: measure again from it.
        const std::uint32_t anchor = anchor_.load(std::memory_order_relaxed);
        const std::int64_t total = total_.load(std::memory_order_relaxed);
        const std::uint32_t now = source_();
        const std::uint32_t since = now - anchor;
        // Moving the elapsed time into the total along with the anchor keeps the clock continuous
        // across the change.
        if (since > kReanchorMs)
            Store(now, std::int64_t{since} * 1000 + total);
    }
    return result;
}

void SysClock::Resync() {
    LTask* me = TaskGetCurrent();
    std::uint32_t mask = 0;
    {
        LMutexLock hold(SystemLock);
        const std::int32_t bit = TaskAllocSignal(me);
        mask = bit >= 0 ? 1u << bit : 0;
        resyncMask_ = mask;
    }
    // The stop is checked after the mask is known, so a stop never signals nothing.
    while (!stopRequested_.load(std::memory_order_acquire)) {
        TimeUs(true);
        // 360000 ticks of 10 ms are one hour, so the anchor moves soon after its ten days, well
        // before the count wraps at about 49.7 days.
        TaskWait(me, mask, kResyncTicks);
    }
    LMutexLock hold(SystemLock);
    resyncMask_ = 0;
    qv::platform::endMillisecondTimer();
}

void SysClock::Stop() {
    LMutexLock hold(SystemLock);
    // Set before the signal: a task that has not yet published its mask gets no bits, but finds
    // the flag at its first check.
    stopRequested_.store(true, std::memory_order_release);
    if (!resyncTask_.Running())
        return;
    resyncTask_.Signal(resyncMask_);
    // Join gives SystemLock up while it waits, which lets Resync take it for its last steps; the
    // limit is 10 seconds.
    resyncTask_.Join(1000);
}

SysClock& ProcessClock() {
    // The flag is set inside the initialiser, so no thread can start the clock without it. The
    // object is never destroyed, so its destructor does not stop the task; the exit handler does.
    static SysClock& clock = []() -> SysClock& {
        static NeverDestroyed<SysClock> made{&SteadyMilliseconds};
        made->registerStopAtExit_ = true;
        return made.get();
    }();
    return clock;
}

std::int64_t GetSysTimeUs(bool reanchor) {
    return ProcessClock().TimeUs(reanchor);
}

std::uint32_t GetSysTicks() {
    return static_cast<std::uint32_t>(GetSysTimeUs(false) / 10000);
}

std::uint32_t GetSysTimeUs32() {
    // Wraps after about 71.6 minutes, so callers can use only differences shorter than that.
    return static_cast<std::uint32_t>(GetSysTimeUs(false));
}

void GetSysTimeUsStop() {
    ProcessClock().Stop();
}

}  // namespace hsdsp
