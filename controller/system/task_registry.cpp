#include "controller/system/task_registry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "controller/system/collation.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/never_destroyed.h"
#include "controller/system/sys_clock.h"
#include "controller/system/system_lock.h"
#include "controller/system/tasks.h"
#include "platform/library_threads.h"

namespace hsdsp::task_registry {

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
    // The registry's counts on the records of tasks that run.
    std::vector<std::shared_ptr<LTask>> running;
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

// Compares addresses only: the record at task may be gone.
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
        std::shared_ptr<LTask> running;
        for (const std::shared_ptr<LTask>& task : registry.running) {
            if (task->thread.joinable()) {
                running = task;
                break;
            }
        }
        const auto left = static_cast<std::int32_t>(deadline - GetSysTicks());
        if (running == nullptr || left < 1 || !Join(*running, left))
            break;
    }
    ReleaseEndedThreads(registry);
}

// Under SystemLock, which it leaves fully released.
void EndTask(LTask& record) {
    TaskRegistry& registry = Registry();
    for (WaitNode* node = registry.joinWaiters.First(); node != registry.joinWaiters.End();
         node = node->Next()) {
        auto* joiner = static_cast<JoinWaiter*>(node);
        if (joiner->awaited == &record)
            TaskSignal(joiner->waiter, joiner->mask);
    }
    record.registryNode.Remove();
    try {
        registry.ended.push_back(std::move(record.thread));
    } catch (const std::bad_alloc&) {
        record.thread.detach();
    }
    currentTask = nullptr;
    // The registry's count goes last, and with it the record when no handle holds it.
    std::shared_ptr<LTask> count;
    const auto found = std::find_if(registry.running.begin(), registry.running.end(),
                                    [&](const auto& task) { return task.get() == &record; });
    if (found != registry.running.end()) {
        count = std::move(*found);
        registry.running.erase(found);
    }
    count.reset();
    // Also any level the entry left held, so joiners can take SystemLock back.
    SystemLock.UnlockAll();
}

void RunTask(void* argument) {
    auto* record = static_cast<LTask*>(argument);
    currentTask = record;
    // Goes on only once the creator has stored the thread in the record.
    SystemLock.Lock();
    std::function<void()> entry = std::move(record->entry);
    SystemLock.Unlock();
    if (entry)
        entry();
    // What the entry holds goes before the task counts as ended.
    entry = nullptr;
    SystemLock.Lock();
    EndTask(*record);
}

}  // namespace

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

bool Start(const std::shared_ptr<LTask>& record) {
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    ReleaseEndedThreads(registry);
    try {
        registry.running.push_back(record);
    } catch (const std::bad_alloc&) {
        return false;
    }
    registry.tasks.AddTail(record->registryNode);
    const std::size_t stack = record->stackSize >= kLeastOwnStack
                                  ? static_cast<std::size_t>(record->stackSize)
                                  : std::size_t{0};
    // A thread that cannot start leaves the record registered without one; a join finds it
    // ended.
    (void)record->thread.start(stack, &RunTask, record.get());
    return true;
}

bool Join(LTask& task, std::int32_t ticks) {
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    if (!task.registryNode.IsLinked()) {
        ReleaseEndedThreads(registry);
        return true;
    }
    LTask* me = Current();
    const std::int32_t bit = TaskAllocSignal(me);
    if (bit < 0)
        return false;
    JoinWaiter joiner;
    joiner.awaited = &task;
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
        const bool registered = task.registryNode.IsLinked();
        if (!registered || !task.thread.joinable() || task.thread.hasEnded()) {
            ended = true;
            if (registered)
                ReleaseThread(task.thread);
            break;
        }
    }
    joiner.Remove();
    TaskFreeSignal(me, bit);
    if (ended)
        ReleaseEndedThreads(registry);
    return ended;
}

Found FindRegistered(LTask* task) {
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    Found found;
    if (task == nullptr || !IsRegistered(registry, task)) {
        ReleaseEndedThreads(registry);
        return found;
    }
    found.task = task;
    found.count = found.task->weak_from_this().lock();
    return found;
}

LTask* FindByName(const char* name) {
    SetUp();
    LMutexLock hold(SystemLock);
    TaskRegistry& registry = Registry();
    for (WaitNode* node = registry.tasks.First(); node != registry.tasks.End();
         node = node->Next()) {
        LTask* task = static_cast<TaskRegistryNode*>(node)->task;
        if (StrEqualNoCase(task->name, name))
            return task;
    }
    return nullptr;
}

std::vector<std::string> RunningNames() {
    LMutexLock hold(SystemLock);
    std::vector<std::string> names;
    for (const std::shared_ptr<LTask>& task : Registry().running)
        names.emplace_back(task->name);
    return names;
}

LTask* Current() {
    SetUp();
    LMutexLock hold(SystemLock);
    if (currentTask != nullptr)
        return currentTask;
    TaskRegistry& registry = Registry();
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

}  // namespace hsdsp::task_registry
