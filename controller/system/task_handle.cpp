/*
 * Builds a task's record, hands it to the registry to run, and reaches it later through a shared
 * count. The registry holds a second count while the task runs, so dropping the handle does not
 * end the task.
 */
#include "controller/system/task_handle.h"

#include <new>
#include <utility>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/plain_text.h"
#include "controller/system/system_lock.h"
#include "controller/system/task_registry.h"
#include "controller/system/tasks.h"

namespace hsdsp {

TaskHandle TaskHandle::Start(const char* name, std::int32_t priority, std::int32_t stackSize,
                             std::function<void()> entry) {
    task_registry::SetUp();
    std::shared_ptr<LTask> record;
    try {
        record = std::make_shared<LTask>();
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Copied so that the caller's string need not outlive the call; if the copy fails, the task
    // still starts with the record's initial name.
    record->nameCopy = StrDup(name);
    if (record->nameCopy)
        record->name = record->nameCopy.get();
    record->priority = priority;
    record->entry = std::move(entry);
    record->stackSize = stackSize;
    // Everything the thread reads must be in the record by now, since it may run as soon as the
    // registry releases SystemLock.
    if (!task_registry::Start(record))
        return {};
    return TaskHandle(std::move(record));
}

bool TaskHandle::Running() const {
    if (!record_)
        return false;
    LMutexLock hold(SystemLock);
    // The registry unlinks the node under SystemLock when the entry has returned, so the link
    // itself tells whether the task runs.
    return record_->registryNode.IsLinked();
}

bool TaskHandle::Join(std::int32_t ticks) const {
    return record_ && task_registry::Join(*record_, ticks);
}

void TaskHandle::Signal(std::uint32_t bits) const {
    TaskSignal(record_.get(), bits);
}

}  // namespace hsdsp
