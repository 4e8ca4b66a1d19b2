// What ThreadSanitizer learns of the framework's locks and events. Their state lives under the
// SyncCenter's one mutex, which the sanitizer would take for an order between any two threads
// that touch any lock; so the center's mutex is hidden (SyncCenterLock) and every LMutex and
// LEvent tells the sanitizer itself what it orders, with its mutex and release/acquire
// annotations. Compiled in only under ThreadSanitizer; elsewhere every call is empty.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define HSDSP_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HSDSP_TSAN 1
#endif
#endif

#ifdef HSDSP_TSAN
#include <sanitizer/tsan_interface.h>

// Calls of the sanitizer's runtime that its header does not declare.
extern "C" {
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
void AnnotateIgnoreSyncBegin(const char* file, int line);
void AnnotateIgnoreSyncEnd(const char* file, int line);
}
#endif

namespace hsdsp::tsan {

#ifdef HSDSP_TSAN
inline constexpr bool kActive = true;
#else
inline constexpr bool kActive = false;
#endif

// Begins and ends a stretch whose memory accesses and synchronisation the sanitizer ignores.
inline void HideBegin() {
#ifdef HSDSP_TSAN
    __tsan_ignore_thread_begin();
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
#endif
}

inline void HideEnd() {
#ifdef HSDSP_TSAN
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
    __tsan_ignore_thread_end();
#endif
}

// A lock made by Create: one that its holder may take again.
inline void MutexCreated([[maybe_unused]] void* mutex) {
#ifdef HSDSP_TSAN
    __tsan_mutex_create(mutex, __tsan_mutex_write_reentrant);
#endif
}

// A lock closed: the sanitizer forgets it, and reports a close while it is held.
inline void MutexDestroyed([[maybe_unused]] void* mutex) {
#ifdef HSDSP_TSAN
    __tsan_mutex_destroy(mutex, 0);
#endif
}

// Before a thread asks for a lock, outside the center: where a lock order is checked. A lock
// that may wait (waits) counts for the order; one that only looks does not. The wait itself
// runs in the center's hidden stretch, so the annotation's own is left at once.
inline void MutexBeforeLock([[maybe_unused]] void* mutex, [[maybe_unused]] bool waits) {
#ifdef HSDSP_TSAN
    __tsan_mutex_pre_lock(mutex, waits ? 0 : __tsan_mutex_try_lock);
    __tsan_mutex_pre_divert(mutex, 0);
#endif
}

// After the center is left: the thread took `levels` levels of the lock, none when it timed
// out. Nobody else can take it between the center and here, since this thread holds it.
inline void MutexAfterLock([[maybe_unused]] void* mutex, [[maybe_unused]] bool waits,
                           [[maybe_unused]] int levels) {
#ifdef HSDSP_TSAN
    __tsan_mutex_post_divert(mutex, 0);
    const unsigned asked = waits ? 0 : __tsan_mutex_try_lock;
    if (levels <= 0)
        __tsan_mutex_post_lock(mutex, asked | __tsan_mutex_try_lock_failed, 0);
    else
        __tsan_mutex_post_lock(mutex, asked | __tsan_mutex_recursive_lock, levels);
#endif
}

// Before the thread's levels of the lock (one, or all) are given up.
inline void MutexUnlocked([[maybe_unused]] void* mutex, [[maybe_unused]] bool allLevels) {
#ifdef HSDSP_TSAN
    __tsan_mutex_pre_unlock(mutex, allLevels ? __tsan_mutex_recursive_unlock : 0);
    __tsan_mutex_post_unlock(mutex, 0);
#endif
}

// The same inside a SyncCenterLock, where an unlock is decided: the next holder may take the
// lock as soon as the center is left, so the sanitizer must know before. The center's hiding
// of synchronisation is lifted for the release.
inline void MutexUnlockedInCenter(void* mutex, bool allLevels) {
#ifdef HSDSP_TSAN
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
#endif
    MutexUnlocked(mutex, allLevels);
#ifdef HSDSP_TSAN
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
#endif
}

// An event is set (before the center, so before any thread can take it) and taken (after).
inline void EventReleased([[maybe_unused]] void* event) {
#ifdef HSDSP_TSAN
    __tsan_release(event);
#endif
}

inline void EventAcquired([[maybe_unused]] void* event) {
#ifdef HSDSP_TSAN
    __tsan_acquire(event);
#endif
}

}  // namespace hsdsp::tsan
