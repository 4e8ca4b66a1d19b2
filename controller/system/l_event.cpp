#include "controller/system/l_event.h"

#include <mutex>

#include "controller/system/sync_center.h"

namespace hsdsp {

void LEvent::Set() {
    auto& center = SyncCenter::get();
    std::lock_guard held(center.mutex);
    set_ = true;
    center.eventSet.notify_all();
}

void LEvent::Reset() {
    std::lock_guard held(SyncCenter::get().mutex);
    set_ = false;
}

}  // namespace hsdsp
