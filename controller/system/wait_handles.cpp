/*
 * Waits for one or all of a list of events by checking their flags under the SyncCenter's mutex
 * and clearing what it takes before that mutex is released. A zero time-out checks once; any other
 * gives up SystemLock, sleeps on the center's eventSet condition and relocks to the old depth. The
 * sanitizer is told of a taken event only after the center is left.
 */
#include "controller/system/wait_handles.h"

#include <chrono>
#include <span>

#include "controller/system/sync_center.h"
#include "controller/system/sync_center_lock.h"
#include "controller/system/system_lock.h"
#include "controller/system/tsan_annotations.h"

namespace hsdsp {

std::uint32_t WaitHandles(int count, LEvent* const* events, bool waitAll, std::uint32_t ms) {
    // Returns before any lock is touched, so even an unlimited wait on an empty list times out at
    // once.
    if (count <= 0 || events == nullptr)
        return kWaitTimeout;
    const std::span<LEvent* const> list(events, static_cast<std::size_t>(count));
    // Which event is taken, or count when none can be yet; the caller holds the center's mutex.
    auto ready = [&]() -> std::size_t {
        if (waitAll) {
            for (const LEvent* event : list)
                if (!event->set_)
                    return list.size();
            return 0;
        }
        // Scans from the front, so the lowest set index is taken when several are set.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->set_)
                return i;
        return list.size();
    };
    auto take = [&](std::size_t index) -> std::uint32_t {
        if (waitAll) {
            for (LEvent* event : list)
                event->set_ = false;
        } else {
            list[index]->set_ = false;
        }
        return static_cast<std::uint32_t>(index);
    };
    // Once out of the center: what the setters did before setting is seen from here on.
    auto acquire = [&](std::uint32_t result) {
        if (result == kWaitTimeout)
            return;
        if (waitAll) {
            for (LEvent* event : list)
                tsan::EventAcquired(event);
        } else {
            tsan::EventAcquired(list[result]);
        }
    };

    auto& center = SyncCenter::get();
    if (ms == 0) {
        std::uint32_t result = kWaitTimeout;
        {
            const SyncCenterLock held;
            const std::size_t index = ready();
            if (index < list.size())
                result = take(index);
        }
        acquire(result);
        return result;
    }

    // Given up before the center's mutex is taken, so a thread that needs SystemLock to set an
    // event can run.
    const std::int32_t depth = SystemLock.UnlockAll();
    std::uint32_t result = kWaitTimeout;
    {
        SyncCenterLock held;
        std::size_t index = list.size();
        // Keeps the index it finds, and the mutex is still held when the wait ends, so take clears
        // that same event before another waiter sees it.
        auto found = [&] {
            index = ready();
            return index < list.size();
        };
        if (ms == kWaitInfinite) {
            center.eventSet.wait(held.Held(), found);
        } else {
            center.WaitFor(center.eventSet, held.Held(), std::chrono::milliseconds(ms), found);
        }
        if (index < list.size())
            result = take(index);
    }
    acquire(result);
    // May block on another holder, so it runs after the center's mutex is released.
    SystemLock.RelockAll(depth);
    return result;
}

}  // namespace hsdsp
