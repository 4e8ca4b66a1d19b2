/*
 * Puts plain functions over task records and answers null pointers up front. Signals are bits in
 * three words of the record: allocated bits are reserved, pending bits have arrived, wanted bits
 * are being waited for. TaskSignal and TaskWait meet through the last two and the record's wake
 * event, so these words are changed with SystemLock held.
 */
#include "controller/system/tasks.h"

#include <algorithm>
#include <new>
#include <vector>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/sleep.h"
#include "controller/system/system_lock.h"
#include "controller/system/task_handle.h"
#include "controller/system/task_registry.h"
#include "controller/system/wait_handles.h"

namespace hsdsp {

LTask* TaskCreate(const char* name, std::int32_t priority, TaskEntry entry, std::int32_t stackSize,
                  std::uint64_t user1, std::uint64_t user2) {
    // Stays empty for a null entry, so Start gets an empty function instead of one that calls
    // through null.
    std::function<void()> run;
    if (entry != nullptr)
        run = [entry, user1, user2] { entry(user1, user2); };
    // The handle goes at once: the registry's count keeps the record while the task runs.
    return TaskHandle::Start(name, priority, stackSize, std::move(run)).Record();
}

LTask* TaskGetCurrent(const char* name) {
    if (name != nullptr && *name != 0)
        return task_registry::FindByName(name);
    return task_registry::Current();
}

bool TaskJoin(LTask* task, std::int32_t ticks) {
    if (task == nullptr)
        return false;
    // The address alone until the registry has found it: the record may be gone.
    const task_registry::Found found = task_registry::FindRegistered(task);
    // A record the registry does not find counts as ended, and the address is not dereferenced.
    return found.task == nullptr || task_registry::Join(*found.task, ticks);
}

std::int32_t TaskAllocSignal(LTask* task) {
    if (task == nullptr)
        return -1;
    LMutexLock hold(SystemLock);
    for (std::int32_t bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = 1u << bit;
        if ((task->allocatedSignals & mask) == 0) {
            task->allocatedSignals |= mask;
            // A signal sent while the bit was free may still be pending; left there, it would end
            // the new owner's first wait at once.
            task->pendingSignals &= ~mask;
            return bit;
        }
    }
    return -1;
}

void TaskFreeSignal(LTask* task, std::int32_t bit) {
    if (task == nullptr || bit < 0 || bit > 31)
        return;
    LMutexLock hold(SystemLock);
    task->allocatedSignals &= ~(1u << bit);
}

void TaskSignal(LTask* task, std::uint32_t bits) {
    if (task == nullptr)
        return;
    LMutexLock hold(SystemLock);
    // Bits stay pending even when nobody wants them yet, so a later TaskWait takes them without
    // needing the wake event.
    task->pendingSignals |= bits;
    if ((task->wantedSignals & bits) != 0)
        task->wake.Set();
}

std::uint32_t TaskWait(LTask* task, std::uint32_t mask, std::int32_t ticks, int eventCount,
                       LEvent* const* events) {
    if (task == nullptr)
        return 0;
    LMutexLock hold(SystemLock);
    auto takeWanted = [&] {
        const std::uint32_t arrived = task->pendingSignals & mask;
        task->pendingSignals &= ~arrived;
        return arrived;
    };
    if (const std::uint32_t arrived = takeWanted())
        return arrived;
    const int count = events != nullptr ? std::max(eventCount, 0) : 0;
    if (count > 0 && WaitHandles(count, events, false, 0) != kWaitTimeout)
        return 0;
    if (ticks <= 0)
        return 0;
    std::vector<LEvent*> list;
    try {
        // The extra slot is for the wake event. With the room reserved, the insertions below need
        // no further allocation.
        list.reserve(static_cast<std::size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    list.push_back(&task->wake);
    list.insert(list.end(), events, events + count);
    // A wake left set by an earlier signal would end this wait too soon.
    task->wake.Reset();
    task->wantedSignals = mask;
    WaitHandles(static_cast<int>(list.size()), list.data(), false,
                static_cast<std::uint32_t>(TicksToMs(ticks)));
    task->wantedSignals = 0;
    // Pending bits decide the result: a wait ended by a further event or by time gives 0 unless a
    // wanted signal has also arrived.
    return takeWanted();
}

}  // namespace hsdsp
