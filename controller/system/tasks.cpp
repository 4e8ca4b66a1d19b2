#include "controller/system/tasks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "controller/system/collation.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/never_destroyed.h"
#include "controller/system/plain_text.h"
#include "controller/system/sleep.h"
#include "controller/system/sys_clock.h"
#include "controller/system/system_lock.h"
#include "controller/system/wait_handles.h"
#include "platform/library_threads.h"

namespace hsdsp {

namespace {

constexpr const char* kAutoTaskName = "Auto generated Task";
constexpr std::size_t kPooledRecords = 10;
// How long the process's exit waits for tasks that still run, in ticks.
constexpr std::int32_t kExitJoinTicks = 1000;
// How long a thread that has ended its task may take to leave, in milliseconds.
constexpr std::uint32_t kThreadLeaveMs = 1000;
// Smaller stack sizes are left to the platform's default.
constexpr std::int32_t kLeastOwnStack = 0x100000;

struct JoinWaiter : WaitNode {
    LTask* awaited = nullptr;
    LTask* waiter = nullptr;
    std::uint32_t mask = 0;
};

// Everything here is used under SystemLock. It is never destroyed, so tasks that end while the
// process exits still find it.
struct TaskRegistry {
    WaitList tasks;
    WaitList joinWaiters;
    std::array<LTask, kPooledRecords> pool;
    std::size_t poolUsed = 0;
    std::vector<std::unique_ptr<LTask>> heapRecords;
    // Threads whose tasks have ended, to be joined.
    std::vector<qv::platform::NativeThread> ended;
    bool setUp = false;
};

TaskRegistry& Registry() {
    static NeverDestroyed<TaskRegistry> registry;
    return registry.get();
}

thread_local LTask* currentTask = nullptr;

bool IsRegistered(const TaskRegistry& registry, const LTask* task) {
    for (WaitNode* node = registry.tasks.First(); node != registry.tasks.End(); node = node->Next())
        if (static_cast<TaskRegistryNode*>(node)->task == task)
            return true;
    return false;
}

// Joins a thread that has ended its task (or was ended by the system), so no thread runs
// library code once the caller goes on. A thread that cannot leave in time is let go.
void ReleaseThread(qv::platform::NativeThread& thread) {
    if (!thread.joinable())
        return;
    if (thread.waitEnd(kThreadLeaveMs))
        thread.join();
    else
        thread.detach();
}

void ReleaseEndedThreads(TaskRegistry& registry) {
    for (qv::platform::NativeThread& thread : registry.ended)
        ReleaseThread(thread);
    registry.ended.clear();
}

// Joins the tasks that still run when the process exits, within a time limit; the clock's
// stop, registered later, has ended its task before. Where the system has ended them already,
// the lock they may have held stays held: nothing to join then, and nothing to wait for.
void EndTasksAtExit() {
    if (qv::platform::exitHasEndedOtherThreads())
        return;
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    const std::uint32_t deadline = GetSysTicks() + kExitJoinTicks;
    for (;;) {
        LTask* running = nullptr;
        for (WaitNode* node = registry.tasks.First(); node != registry.tasks.End();
             node = node->Next()) {
            LTask* task = static_cast<TaskRegistryNode*>(node)->task;
            if (!task->permanent && task->thread.joinable()) {
                running = task;
                break;
            }
        }
        const auto left = static_cast<std::int32_t>(deadline - GetSysTicks());
        if (running == nullptr || left < 1 || !TaskJoin(running, left))
            break;
    }
    ReleaseEndedThreads(registry);
}

void SetUp() {
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    // Marked before the clock starts, since the clock's start creates a task itself.
    if (registry.setUp)
        return;
    registry.setUp = true;
    // The threads of tasks cannot be joined while the library is being unloaded, so their
    // code stays loaded for as long as the process lives.
    qv::platform::keepModuleLoaded();
    std::atexit(&EndTasksAtExit);
    GetSysTimeUs(false);
}

void EndTask(LTask* record) {
    SystemLock.Lock();
    TaskRegistry& registry = Registry();
    for (WaitNode* node = registry.joinWaiters.First(); node != registry.joinWaiters.End();
         node = node->Next()) {
        auto* joiner = static_cast<JoinWaiter*>(node);
        if (joiner->awaited == record)
            TaskSignal(joiner->waiter, joiner->mask);
    }
    record->registryNode.Remove();
    try {
        registry.ended.push_back(std::move(record->thread));
    } catch (const std::bad_alloc&) {
        record->thread.detach();
    }
    currentTask = nullptr;
    std::unique_ptr<LTask> freed(record);
    freed.reset();
    // Also any level the entry left held, so joiners can take SystemLock back.
    SystemLock.UnlockAll();
}

void RunTask(void* argument) {
    auto* record = static_cast<LTask*>(argument);
    currentTask = record;
    // Goes on only once the creator has stored the thread in the record.
    SystemLock.Lock();
    SystemLock.Unlock();
    if (record->entry != nullptr)
        record->entry(record->user1, record->user2);
    EndTask(record);
}

}  // namespace

LTask* TaskCreate(const char* name, std::int32_t priority, TaskEntry entry, std::int32_t stackSize,
                  std::uint64_t user1, std::uint64_t user2) {
    SetUp();
    std::unique_ptr<LTask> owned;
    try {
        owned = std::make_unique<LTask>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    owned->nameCopy = StrDup(name);
    if (owned->nameCopy)
        owned->name = owned->nameCopy.get();
    owned->priority = priority;
    owned->entry = entry;
    owned->user1 = user1;
    owned->user2 = user2;
    owned->stackSize = stackSize;

    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    ReleaseEndedThreads(registry);
    LTask* record = owned.release();
    registry.tasks.AddTail(record->registryNode);
    const std::size_t stack =
        stackSize >= kLeastOwnStack ? static_cast<std::size_t>(stackSize) : std::size_t{0};
    // A thread that cannot start leaves the record registered without one; a join finds it
    // ended.
    (void)record->thread.start(stack, &RunTask, record);
    return record;
}

LTask* TaskGetCurrent(const char* name) {
    SetUp();
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    if (name != nullptr && *name != 0) {
        for (WaitNode* node = registry.tasks.First(); node != registry.tasks.End();
             node = node->Next()) {
            LTask* task = static_cast<TaskRegistryNode*>(node)->task;
            if (StrEqualNoCase(task->name, name))
                return task;
        }
        return nullptr;
    }
    if (currentTask != nullptr)
        return currentTask;
    LTask* record = nullptr;
    if (registry.poolUsed < registry.pool.size()) {
        record = &registry.pool[registry.poolUsed++];
    } else {
        try {
            registry.heapRecords.push_back(std::make_unique<LTask>());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        record = registry.heapRecords.back().get();
    }
    record->name = kAutoTaskName;
    record->permanent = true;
    registry.tasks.AddTail(record->registryNode);
    currentTask = record;
    return record;
}

bool TaskJoin(LTask* task, std::int32_t ticks) {
    if (task == nullptr)
        return false;
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    if (!IsRegistered(registry, task)) {
        ReleaseEndedThreads(registry);
        return true;
    }
    LTask* me = TaskGetCurrent();
    const std::int32_t bit = TaskAllocSignal(me);
    if (bit < 0)
        return false;
    JoinWaiter joiner;
    joiner.awaited = task;
    joiner.waiter = me;
    joiner.mask = 1u << bit;
    registry.joinWaiters.AddTail(joiner);
    const std::uint32_t deadline = GetSysTicks() + static_cast<std::uint32_t>(ticks);
    bool ended = false;
    for (;;) {
        const auto left = static_cast<std::int32_t>(deadline - GetSysTicks());
        if (left < 1)
            break;
        if (TaskWait(me, joiner.mask, std::min(left, 10)) != 0) {
            ended = true;
            break;
        }
        // Not registered: ended meanwhile. A thread that never started, or that the system
        // ended without its task's end (as at process exit on Windows), never signals.
        if (!IsRegistered(registry, task) || !task->thread.joinable() || task->thread.hasEnded()) {
            ended = true;
            if (IsRegistered(registry, task))
                ReleaseThread(task->thread);
            break;
        }
    }
    joiner.Remove();
    TaskFreeSignal(me, bit);
    if (ended)
        ReleaseEndedThreads(registry);
    return ended;
}

std::int32_t TaskAllocSignal(LTask* task) {
    if (task == nullptr)
        return -1;
    LMutexLock hold(SystemLock);
    for (std::int32_t bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = 1u << bit;
        if ((task->allocatedSignals & mask) == 0) {
            task->allocatedSignals |= mask;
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
        list.reserve(static_cast<std::size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    list.push_back(&task->wake);
    list.insert(list.end(), events, events + count);
    task->wake.Reset();
    task->wantedSignals = mask;
    WaitHandles(static_cast<int>(list.size()), list.data(), false,
                static_cast<std::uint32_t>(TicksToMs(ticks)));
    task->wantedSignals = 0;
    return takeWanted();
}

}  // namespace hsdsp
