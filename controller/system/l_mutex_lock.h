// Holds an LMutex for the life of a scope.
#pragma once

#include "controller/system/l_mutex.h"

namespace hsdsp {

class LMutexLock {
  public:
    explicit LMutexLock(LMutex& lock) : lock_(&lock) { lock_->Lock(); }
    LMutexLock(const LMutexLock&) = delete;
    LMutexLock& operator=(const LMutexLock&) = delete;
    ~LMutexLock() { lock_->Unlock(); }

  private:
    LMutex* lock_;
};

}  // namespace hsdsp
