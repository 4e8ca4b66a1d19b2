// The one mutex and condition variable that manage the state of every LMutex and LEvent of
// the process. Keeping all of that state under one mutex is what allows a thread to wait for
// two objects at once and take both together.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace hsdsp {

class SyncCenter {
  public:
    static SyncCenter& get();

    // A small number that names the calling thread for the owner field of locks; never -1.
    static std::int32_t threadId();

    std::mutex mutex;
    // Notified whenever a lock is released or an event is set.
    std::condition_variable changed;
};

}  // namespace hsdsp
