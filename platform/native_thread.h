// A thread of the system's own, started with a stack of a chosen size (which std::thread
// cannot ask for), and what the standard library cannot tell about a thread: whether it has
// ended without joining it, and a wait for its end with a time limit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::platform {

class NativeThread {
  public:
    using Entry = void (*)(void* argument);

    NativeThread() = default;
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;
    NativeThread(NativeThread&& other) noexcept;
    NativeThread& operator=(NativeThread&& other) noexcept;
    // Lets a thread that still runs go on alone.
    ~NativeThread();

    // Runs entry(argument) on a new thread whose stack holds stackBytes (0: the system's
    // default); false when no thread could be started. Only on a thread not yet started.
    bool start(std::size_t stackBytes, Entry entry, void* argument);
    bool joinable() const { return started_; }
    void join();
    void detach();
    // True when the thread has ended, also when the system ended it without letting it finish
    // (as Windows does to other threads when a process exits); false while it runs or where the
    // system cannot tell.
    bool hasEnded() const;
    // Waits up to ms for the thread to end; true when it has (then join returns at once). Where
    // a thread that has done its last work never waits for anything on its way out, true at
    // once.
    bool waitEnd(std::uint32_t ms) const;

    // The stack the calling thread was given, in bytes; 0 where the system cannot tell.
    static std::size_t currentStackSize();

  private:
    // The system's handle of the thread, valid while started_.
    std::uintptr_t handle_ = 0;
    bool started_ = false;
};

}  // namespace qv::platform
