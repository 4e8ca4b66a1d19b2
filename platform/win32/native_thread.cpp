#include "platform/native_thread.h"

#include <process.h>
#include <windows.h>

#include <memory>

namespace qv::platform {

namespace {

HANDLE Native(std::uintptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

struct Start {
    NativeThread::Entry entry;
    void* argument;
};

unsigned __stdcall Run(void* start) {
    const std::unique_ptr<Start> owned(static_cast<Start*>(start));
    owned->entry(owned->argument);
    return 0;
}

}  // namespace

// The C runtime's thread start, so the runtime's per-thread state is set up and freed; the
// size is the stack committed at the start, which also raises the reservation beyond it.
bool NativeThread::start(std::size_t stackBytes, Entry entry, void* argument) {
    if (started_ || stackBytes > UINT_MAX)
        return false;
    auto start = std::make_unique<Start>(Start{entry, argument});
    const std::uintptr_t handle =
        _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &Run, start.get(), 0, nullptr);
    if (handle == 0)
        return false;
    (void)start.release();
    handle_ = handle;
    started_ = true;
    return true;
}

void NativeThread::join() {
    if (!started_)
        return;
    WaitForSingleObject(Native(handle_), INFINITE);
    CloseHandle(Native(handle_));
    started_ = false;
}

void NativeThread::detach() {
    if (!started_)
        return;
    CloseHandle(Native(handle_));
    started_ = false;
}

bool NativeThread::hasEnded() const {
    DWORD code = 0;
    return started_ && GetExitCodeThread(Native(handle_), &code) && code != STILL_ACTIVE;
}

// A thread leaving a library that is being unloaded waits for the loader's lock, which the
// unloading thread holds: hence the time limit.
bool NativeThread::waitEnd(std::uint32_t ms) const {
    return !started_ || WaitForSingleObject(Native(handle_), ms) == WAIT_OBJECT_0;
}

std::size_t NativeThread::currentStackSize() {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return static_cast<std::size_t>(high - low);
}

}  // namespace qv::platform
