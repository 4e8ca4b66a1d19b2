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
    // Notified whenever a lock is released: waited on by threads that want locks.
    std::condition_variable lockReleased;
    // Notified whenever an event is set: waited on by threads that wait for events. Kept apart
    // from the locks' so that the many releases of SystemLock do not wake every thread that
    // waits for an event (a task waiting for its signals) only to find it not set.
    std::condition_variable eventSet;
};

}  // namespace hsdsp
