/*
 * Keeps each recursive lock as plain fields that change under the one SyncCenter mutex, so a
 * single wait can test two locks together. TimedLock goes through TakeOrWait to WaitAndTake, which
 * sleeps on lockReleased. The locks share that condition, so a release wakes all its waiters and
 * each tests its own lock again. UnlockAll hands back a depth that RelockAll later restores. The
 * tsan calls report these steps to the sanitizer.
 */
#include "controller/system/l_mutex.h"

#include <chrono>
#include <mutex>

#include "controller/system/sync_center.h"
#include "controller/system/sync_center_lock.h"
#include "controller/system/system_lock.h"
#include "controller/system/tsan_annotations.h"

namespace hsdsp {

constinit LMutex SystemLock;

void SystemUnlock() {
    SystemLock.Unlock();
}

namespace {

// Waits on the SyncCenter until ready() holds; false when the time ran out first.
template <typename Ready>
bool WaitUntil(SyncCenterLock& held, bool forever, std::chrono::microseconds wait, Ready ready) {
    auto& center = SyncCenter::get();
    if (forever) {
        center.lockReleased.wait(held.Held(), ready);
        return true;
    }
    return center.WaitFor(center.lockReleased, held.Held(), wait, ready);
}

}  // namespace

void LMutex::MakeValid() {
    if (tag_ == kValidTag)
        return;
    owner_ = -1;
    depth_ = 0;
    tag_ = kValidTag;
}

// A lock without the valid tag counts as free, because TakeBy makes it valid first; the owner
// passes too, which makes the lock recursive.
bool LMutex::TakeableBy(std::int32_t thread) const {
    return tag_ != kValidTag || owner_ == -1 || owner_ == thread;
}

std::int32_t LMutex::TakeBy(std::int32_t thread) {
    MakeValid();
    owner_ = thread;
    return ++depth_;
}

void LMutex::Create(const char* name) {
    static_cast<void>(name);
    {
        const SyncCenterLock held;
        MakeValid();
    }
    tsan::MutexCreated(this);
}

void LMutex::Close() {
    if (this == &SystemLock)
        return;
    {
        const SyncCenterLock held;
        // An explicit Close followed by the destructor reports the destruction to the sanitizer
        // only once.
        if (tag_ != kValidTag)
            return;
        tag_ = 0;
        owner_ = -1;
        depth_ = 0;
        SyncCenter::get().lockReleased.notify_all();
    }
    tsan::MutexDestroyed(this);
}

std::int32_t LMutex::TimedLock(std::int32_t ticks) {
    // A thread never waits for another lock while it holds SystemLock: it gives SystemLock up
    // for the wait and takes both together. So the sanitizer sees SystemLock given up before
    // and taken back after, and SystemLock comes before no lock in its lock order.
    LMutex& system = SystemLock;
    const std::int32_t systemLevels =
        tsan::kActive && this != &system && system.IsHeldByMe() ? system.Depth() : 0;
    if (systemLevels > 0)
        tsan::MutexUnlocked(&system, true);
    const bool waits = ticks > 0;
    tsan::MutexBeforeLock(this, waits);
    const std::int32_t depth = TakeOrWait(ticks);
    tsan::MutexAfterLock(this, waits, depth > 0 ? 1 : 0);
    if (systemLevels > 0) {
        tsan::MutexBeforeLock(&system, true);
        tsan::MutexAfterLock(&system, true, systemLevels);
    }
    return depth;
}

std::int32_t LMutex::TakeOrWait(std::int32_t ticks) {
    const std::int32_t me = SyncCenter::threadId();
    SyncCenterLock held;
    if (TakeableBy(me))
        return TakeBy(me);
    if (ticks <= 0)
        return 0;
    // The wait lets go of the center mutex, so another thread can read this count through
    // Waiting() meanwhile.
    ++waiting_;
    const std::int32_t depth = WaitAndTake(held, me, ticks);
    --waiting_;
    return depth;
}

std::int32_t LMutex::WaitAndTake(SyncCenterLock& held, std::int32_t me, std::int32_t ticks) {
    auto& center = SyncCenter::get();
    // Lock passes 2147483647 ticks, which is above the limit and waits forever. The limit itself
    // still times out, after 4294967290 ms, a product that needs the 64-bit multiplication.
    const bool forever = ticks > kInfiniteTicks;
    const std::chrono::microseconds wait = std::chrono::milliseconds(std::int64_t{ticks} * 10);

    LMutex& system = SystemLock;
    if (this != &system && system.owner_ == me) {
        // Give SystemLock up and take both together, so a thread that holds this lock and
        // wants SystemLock back can finish.
        const std::int32_t saved = system.depth_;
        // At depth 3 all three levels go in one step, since SystemLock stays owned until its owner
        // is cleared; saved remembers the 3.
        system.owner_ = -1;
        system.depth_ = 0;
        center.lockReleased.notify_all();
        const bool both =
            WaitUntil(held, forever, wait, [&] { return TakeableBy(me) && system.TakeableBy(me); });
        // The caller held SystemLock on entry and must hold it on return, so after a time-out this
        // wait has no limit and the call can last longer than its ticks.
        if (!both)
            center.lockReleased.wait(held.Held(), [&] { return system.TakeableBy(me); });
        // Set directly, because TakeBy would count one level too many.
        system.owner_ = me;
        system.depth_ = saved;
        return both ? TakeBy(me) : 0;
    }
    if (!WaitUntil(held, forever, wait, [&] { return TakeableBy(me); }))
        return 0;
    return TakeBy(me);
}

std::int32_t LMutex::Unlock() {
    auto& center = SyncCenter::get();
    const SyncCenterLock held;
    if (tag_ != kValidTag || owner_ != SyncCenter::threadId())
        return 0;
    tsan::MutexUnlockedInCenter(this, false);
    // From depth 2 this returns 1 and wakes nobody; the last level returns 0, the same value as a
    // refused call.
    if (--depth_ == 0) {
        owner_ = -1;
        center.lockReleased.notify_all();
    }
    return depth_;
}

std::int32_t LMutex::UnlockAll() {
    auto& center = SyncCenter::get();
    const SyncCenterLock held;
    // The 0 for a caller that holds nothing makes the matching RelockAll do nothing.
    if (tag_ != kValidTag || owner_ != SyncCenter::threadId())
        return 0;
    tsan::MutexUnlockedInCenter(this, true);
    const std::int32_t saved = depth_;
    depth_ = 0;
    owner_ = -1;
    center.lockReleased.notify_all();
    return saved;
}

void LMutex::RelockAll(std::int32_t depth) {
    if (depth <= 0)
        return;
    const std::int32_t me = SyncCenter::threadId();
    tsan::MutexBeforeLock(this, true);
    {
        SyncCenterLock held;
        SyncCenter::get().lockReleased.wait(held.Held(), [&] { return TakeableBy(me); });
        MakeValid();
        owner_ = me;
        // Added rather than assigned: if the caller has taken the lock once since UnlockAll
        // returned 2, it ends at depth 3.
        depth_ += depth;
    }
    tsan::MutexAfterLock(this, true, depth);
}

bool LMutex::IsCreated() const {
    const SyncCenterLock held;
    return tag_ == kValidTag;
}

std::int32_t LMutex::Owner() const {
    const SyncCenterLock held;
    return tag_ == kValidTag ? owner_ : -1;
}

std::int32_t LMutex::Waiting() const {
    const SyncCenterLock held;
    return tag_ == kValidTag ? waiting_ : 0;
}

std::int32_t LMutex::Depth() const {
    const SyncCenterLock held;
    return tag_ == kValidTag ? depth_ : 0;
}

bool LMutex::IsHeldByMe() const {
    return Owner() == SyncCenter::threadId();
}

}  // namespace hsdsp
