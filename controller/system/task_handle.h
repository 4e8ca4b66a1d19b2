// A task as its owner holds it: a counted reference to the task's record. The record lives while
// its task runs and while any handle to it is held, so an owner joins or signals its task through
// the handle at any time, also after the task has ended, and clears nothing when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "controller/system/l_task.h"

namespace hsdsp {

class TaskHandle {
  public:
    TaskHandle() = default;

    // Starts a registered task of that name that runs entry on a thread of its own; an empty
    // handle when its record cannot be allocated. The thread gets the stack size when it is
    // 1 MiB or more, else the platform's default; the priority is recorded only.
    static TaskHandle Start(const char* name, std::int32_t priority, std::int32_t stackSize,
                            std::function<void()> entry);

    explicit operator bool() const { return record_ != nullptr; }
    // The record, for the task functions that take one; null for an empty handle.
    LTask* Record() const { return record_.get(); }
    // True from the start until the task's entry has returned; false for an empty handle.
    bool Running() const;
    // True when the task has ended (its thread is then joined); false on time-out, for an empty
    // handle, or when the caller has no free signal bit to wait with.
    bool Join(std::int32_t ticks) const;
    // Adds the bits to the task's pending signals (see TaskSignal).
    void Signal(std::uint32_t bits) const;
    // Lets the record go; the task runs on.
    void Reset() { record_.reset(); }

  private:
    explicit TaskHandle(std::shared_ptr<LTask> record) : record_(std::move(record)) {}

    std::shared_ptr<LTask> record_;
};

}  // namespace hsdsp
