/*
 * Pairs the center's mutex with the sanitizer's hiding, which covers both locking and unlocking.
 */
#include "controller/system/sync_center_lock.h"

#include "controller/system/sync_center.h"
#include "controller/system/tsan_annotations.h"

namespace hsdsp {

SyncCenterLock::SyncCenterLock() {
    tsan::HideBegin();
    held_ = std::unique_lock(SyncCenter::get().mutex_);
}

SyncCenterLock::~SyncCenterLock() {
    // Unlocked by hand: the member's own destructor would run only after HideEnd.
    held_.unlock();
    tsan::HideEnd();
}

}  // namespace hsdsp
