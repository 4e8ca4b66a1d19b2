#include "platform/thread_end.h"

#include <pthread.h>
#include <windows.h>

namespace qv::platform {

namespace {

HANDLE ThreadHandle(std::thread& thread) {
    return thread.joinable() ? pthread_gethandle(thread.native_handle()) : nullptr;
}

}  // namespace

bool threadHasEnded(std::thread& thread) {
    HANDLE handle = ThreadHandle(thread);
    DWORD code = 0;
    return handle != nullptr && GetExitCodeThread(handle, &code) && code != STILL_ACTIVE;
}

// A thread leaving a library that is being unloaded waits for the loader's lock, which the
// unloading thread holds: hence the time limit.
bool waitThreadEnd(std::thread& thread, std::uint32_t ms) {
    HANDLE handle = ThreadHandle(thread);
    return handle == nullptr || WaitForSingleObject(handle, ms) == WAIT_OBJECT_0;
}

}  // namespace qv::platform
