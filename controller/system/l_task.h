// The record of a task: a named thread with 32 signal bits and a wake event. Every field
// changes only under SystemLock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "controller/system/l_event.h"
#include "controller/system/wait_list.h"
#include "platform/native_thread.h"

namespace hsdsp {

struct LTask;

// The C-shaped entry of TaskCreate.
using TaskEntry = void (*)(std::uint64_t user1, std::uint64_t user2);

// The registry's link to a record, embedded in it.
struct TaskRegistryNode : WaitNode {
    LTask* task = nullptr;
};

// Records of tasks with a thread are counted (see TaskHandle); the registry holds one count
// while the task runs.
struct LTask : std::enable_shared_from_this<LTask> {
    LTask() { registryNode.task = this; }
    LTask(const LTask&) = delete;
    LTask& operator=(const LTask&) = delete;

    // A private copy for tasks with a thread of their own, the literal "Auto generated Task"
    // otherwise.
    const char* name = "";
    std::unique_ptr<char[]> nameCopy;
    // Recorded only; the thread runs at the normal priority.
    std::int32_t priority = 0;
    std::function<void()> entry;
    // The caller's value; the thread gets it when it is 1 MiB or more, else the platform's
    // default.
    std::int32_t stackSize = 0;
    // Records of threads not made by the registry are never freed.
    bool permanent = false;
    // Not joinable before the thread starts and after the task ended.
    qv::platform::NativeThread thread;
    LEvent wake;
    // Bits 0 to 7 are never handed out.
    std::uint32_t allocatedSignals = 0xFF;
    std::uint32_t pendingSignals = 0;
    // The mask of the wait in progress; 0 when the task does not wait.
    std::uint32_t wantedSignals = 0;
    TaskRegistryNode registryNode;
};

}  // namespace hsdsp
