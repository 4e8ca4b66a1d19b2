// A socket's send turn for the life of a scope: its send lock and, for a writer, its busy flag.
// Every way out of the scope gives both back, so an early return cannot leave the recursive
// lock held or the socket marked busy.
#pragma once

#include "controller/system/l_mutex.h"

namespace hsdsp {

class SendGuard {
  public:
    // A writer's turn: raises the busy flag and takes the lock. Holds nothing when another
    // writer has the flag up already.
    static SendGuard Claim(LMutex& lock, bool& busy) { return SendGuard(lock, &busy); }
    // A timer's turn: the lock only when it is free now. The busy flag stays down so that the
    // pushes and flushes made inside still write.
    static SendGuard TryNow(LMutex& lock) { return SendGuard(lock); }

    SendGuard(const SendGuard&) = delete;
    SendGuard& operator=(const SendGuard&) = delete;
    ~SendGuard() {
        if (!held_)
            return;
        lock_.Unlock();
        if (busy_ != nullptr)
            *busy_ = false;
    }

    bool Holds() const { return held_; }

  private:
    SendGuard(LMutex& lock, bool* busy) : lock_(lock) {
        if (*busy)
            return;
        busy_ = busy;
        *busy_ = true;
        lock_.Lock();
        held_ = true;
    }
    explicit SendGuard(LMutex& lock) : lock_(lock), held_(lock_.TimedLock(0) != 0) {}

    LMutex& lock_;
    bool* busy_ = nullptr;
    bool held_ = false;
};

}  // namespace hsdsp
