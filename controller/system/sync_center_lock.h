// Holds the SyncCenter's mutex for the life of a scope, hidden from ThreadSanitizer: neither
// the mutex nor the state under it orders threads in the sanitizer's eyes, only what each lock
// and event annotates (tsan_annotations.h). Every use of the center's mutex goes through it.
#pragma once

#include <mutex>

namespace hsdsp {

class SyncCenterLock {
  public:
    SyncCenterLock();
    SyncCenterLock(const SyncCenterLock&) = delete;
    SyncCenterLock& operator=(const SyncCenterLock&) = delete;
    ~SyncCenterLock();

    // For the condition variables' waits, which give the mutex up and take it back.
    std::unique_lock<std::mutex>& Held() { return held_; }

  private:
    std::unique_lock<std::mutex> held_;
};

}  // namespace hsdsp
