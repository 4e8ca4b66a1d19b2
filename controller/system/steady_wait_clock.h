// The process's clock of timed waits: the steady clock, waited on by the condition variable.
#pragma once

#include "controller/system/wait_clock.h"

namespace hsdsp {

class SteadyWaitClock final : public WaitClock {
  public:
    // The one the process uses until a test hands in another.
    static SteadyWaitClock& get();

    std::chrono::microseconds Now() override;
    void Block(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
               std::chrono::microseconds left) override;
};

}  // namespace hsdsp
