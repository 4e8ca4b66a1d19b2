// A recursive lock with time-outs in ticks of 10 ms, measured on the SyncCenter's clock. Its
// state lives under the process-wide SyncCenter, so a thread holding SystemLock can give it up
// and wait for another lock and SystemLock together (the combined wait), which keeps the lock
// order deadlock-free.
#pragma once

#include <cstdint>

namespace hsdsp {

class SyncCenterLock;

// Empty base of LMutex; a lock object built with only this state is created on first use.
class LMutexBase {};

class LMutex : public LMutexBase {
  public:
    static constexpr std::uint32_t kValidTag = 0x37465711;
    // Lock, TimedLock and waits with more ticks than this never time out.
    static constexpr std::int32_t kInfiniteTicks = 429496729;
    static constexpr std::int32_t kForever = 0x7FFFFFFF;

    struct NotCreated {};

    // The name is accepted for the Windows-compatible form; locks here are never named.
    constexpr explicit LMutex(const char* name = nullptr) { static_cast<void>(name); }
    // A lock that exists only as its empty base until its first use creates it.
    constexpr explicit LMutex(NotCreated) : tag_(0) {}
    LMutex(const LMutex&) = delete;
    LMutex& operator=(const LMutex&) = delete;
    ~LMutex() { Close(); }

    void Create(const char* name = nullptr);
    // Invalidates the lock; SystemLock is never closed.
    void Close();

    // The new depth (>= 1) when taken within the time, 0 when the time ran out.
    std::int32_t TimedLock(std::int32_t ticks);
    std::int32_t Lock() { return TimedLock(kForever); }
    // The new depth; 0 and no change when the lock does not exist or the caller does not
    // hold it.
    std::int32_t Unlock();
    // Gives up every level the calling thread holds; the count to hand to RelockAll.
    std::int32_t UnlockAll();
    void RelockAll(std::int32_t depth);

    bool IsCreated() const;
    // Thread id (SyncCenter::threadId) of the holder, -1 when free.
    std::int32_t Owner() const;
    std::int32_t Depth() const;
    bool IsHeldByMe() const;
    // Threads waiting to take it now: a test waits for a thread to block here instead of
    // guessing how long it takes to get there.
    std::int32_t Waiting() const;

  private:
    // TimedLock's work in the SyncCenter: the new depth, or 0.
    std::int32_t TakeOrWait(std::int32_t ticks);
    // Its wait once the lock was not free, counted in waiting_ meanwhile.
    std::int32_t WaitAndTake(SyncCenterLock& held, std::int32_t me, std::int32_t ticks);

    // These run with the SyncCenter mutex held.
    void MakeValid();
    bool TakeableBy(std::int32_t thread) const;
    std::int32_t TakeBy(std::int32_t thread);

    std::uint32_t tag_ = kValidTag;
    std::int32_t owner_ = -1;
    std::int32_t depth_ = 0;
    std::int32_t waiting_ = 0;
};

}  // namespace hsdsp
