// The registry of tasks behind TaskHandle and the C-shaped task functions: the records of the
// tasks that run and of the program's threads, the threads to be joined, and the process's
// exit, which waits for tasks that still run. Everything here takes SystemLock and gives it up
// while it waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controller/system/l_task.h"

namespace hsdsp::task_registry {

// Keeps the library loaded and registers the exit's wait, once.
void SetUp();
// Registers the record and starts its thread; the registry holds a count on it until its entry
// has returned. A thread that cannot start leaves the record registered without one. False
// when there was no room for the count (nothing registered then).
bool Start(const std::shared_ptr<LTask>& record);
// True when the task has ended (its thread is then joined) or is not registered; false on
// time-out, or when the caller has no free signal bit to wait with. The caller keeps the record
// alive.
bool Join(LTask& task, std::int32_t ticks);
// The record at that address while it is registered: a count on it for a task with a thread,
// the pointer alone for a program thread's lasting record; nothing once the task has ended.
struct Found {
    LTask* task = nullptr;
    std::shared_ptr<LTask> count;
};
Found FindRegistered(LTask* task);
// The first registered record of that name without regard to case, or null.
LTask* FindByName(const char* name);
// The names of the tasks whose threads run now, for tests that check none is left behind.
std::vector<std::string> RunningNames();
// The calling thread's record, an "Auto generated Task" for threads the registry did not start.
LTask* Current();

}  // namespace hsdsp::task_registry
