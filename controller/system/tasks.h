// Tasks in the C shape: named threads that wait for signal bits of their own, found by name and
// joined by the address of their record. The framework's own code holds its tasks by
// TaskHandle; TaskCreate and TaskJoin are thin adapters over it. Everything here runs under
// SystemLock and gives it up while it waits.
#pragma once

#include <cstdint>

#include "controller/system/l_event.h"
#include "controller/system/l_task.h"

namespace hsdsp {

// A new registered record whose thread runs entry(user1, user2); null when the record cannot
// be allocated. The record is freed when the entry returns, unless a TaskHandle holds it.
LTask* TaskCreate(const char* name, std::int32_t priority, TaskEntry entry, std::int32_t stackSize,
                  std::uint64_t user1, std::uint64_t user2);
// With a non-empty name: the first registered record of that name without regard to case, or
// null. Without: the calling thread's record, an "Auto generated Task" for threads not made
// by TaskCreate.
LTask* TaskGetCurrent(const char* name = nullptr);
// True when the task has ended (its thread is then joined) or is not registered; false on
// time-out, for a null task, or when the caller has no free signal bit to wait with.
bool TaskJoin(LTask* task, std::int32_t ticks);

// The lowest free signal bit, now allocated and cleared; -1 when none is free or no task.
std::int32_t TaskAllocSignal(LTask* task);
void TaskFreeSignal(LTask* task, std::int32_t bit);
// Adds the bits to the task's pending signals and wakes it when it waits for any of them.
void TaskSignal(LTask* task, std::uint32_t bits);
// Waits up to the ticks for any bit of the mask, or for one of the further events. The
// wanted bits that arrived (taken out of the pending ones), or 0.
std::uint32_t TaskWait(LTask* task, std::uint32_t mask, std::int32_t ticks, int eventCount = 0,
                       LEvent* const* events = nullptr);

}  // namespace hsdsp
