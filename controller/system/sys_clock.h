// The clock of the framework: microseconds since it started, built on a 32-bit millisecond
// count that wraps after 2^32 ms. It keeps an anchor (the count at the last re-anchoring) and
// the total at that moment; the task "GetSysTimeUs() resync" moves the anchor forward every
// ten days, checking hourly, so the 32-bit difference never wraps twice.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "controller/system/task_handle.h"

namespace hsdsp {

class SysClock {
  public:
    using MsSource = std::function<std::uint32_t()>;

    static constexpr std::uint32_t kReanchorMs = 864000000;
    static constexpr std::int32_t kResyncTicks = 360000;

    // The source must be safe to call from any thread and count up by one per millisecond.
    explicit SysClock(MsSource source);
    SysClock(const SysClock&) = delete;
    SysClock& operator=(const SysClock&) = delete;
    ~SysClock() { Stop(); }

    // Microseconds since the first read; with reanchor set, moves the anchor when more than
    // ten days have passed since the last move.
    std::int64_t TimeUs(bool reanchor);
    // Ends the resync task; the clock still answers, without re-anchoring.
    void Stop();

    bool IsStarted() const { return started_.load(std::memory_order_acquire); }
    // The running resync task, or null.
    LTask* ResyncTask() const { return resyncTask_.Running() ? resyncTask_.Record() : nullptr; }

  private:
    friend SysClock& ProcessClock();

    void Start();
    // Under SystemLock, which makes this the only writer.
    void Store(std::uint32_t anchor, std::int64_t total);
    void Resync();

    MsSource source_;
    bool registerStopAtExit_ = false;
    std::atomic<bool> started_{false};
    // Odd while the anchor and total are being changed; readers retry then.
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint32_t> anchor_{0};
    std::atomic<std::int64_t> total_{0};
    std::atomic<bool> stopRequested_{false};
    // Under SystemLock.
    TaskHandle resyncTask_;
    std::uint32_t resyncMask_ = 0;
};

// The process's clock, on the steady clock's milliseconds.
SysClock& ProcessClock();

std::int64_t GetSysTimeUs(bool reanchor);
// Ticks of 10 ms: GetSysTimeUs without re-anchoring, divided by 10000.
std::uint32_t GetSysTicks();
std::uint32_t GetSysTimeUs32();
// Stops the process clock's resync task; also run when the process exits.
void GetSysTimeUsStop();

}  // namespace hsdsp
