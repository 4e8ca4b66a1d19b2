// An automatic-reset event: Set latches it until one wait takes it. Its state lives under
// the SyncCenter, so WaitHandles can wait for several events at once.
#pragma once

#include <cstdint>

namespace hsdsp {

class LEvent {
  public:
    LEvent() = default;
    LEvent(const LEvent&) = delete;
    LEvent& operator=(const LEvent&) = delete;

    void Set();
    void Reset();

  private:
    friend std::uint32_t WaitHandles(int count, LEvent* const* events, bool waitAll,
                                     std::uint32_t ms);

    bool set_ = false;
};

}  // namespace hsdsp
