#include "controller/system/l_event.h"

#include "controller/system/sync_center.h"
#include "controller/system/sync_center_lock.h"
#include "controller/system/tsan_annotations.h"

namespace hsdsp {

void LEvent::Set() {
    // Before any thread can see it set: what this thread did so far is what a taker sees.
    tsan::EventReleased(this);
    const SyncCenterLock held;
    set_ = true;
    SyncCenter::get().eventSet.notify_all();
}

void LEvent::Reset() {
    const SyncCenterLock held;
    set_ = false;
}

}  // namespace hsdsp
