#include "platform/library_threads.h"

#include <windows.h>

namespace qv::platform {

void keepModuleLoaded() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&keepModuleLoaded), &module);
}

// The loader's own flag, set once ExitProcess has ended the other threads and begins to detach
// the libraries. Looked up on each call: this runs at exit, where a lazily built static could
// wait for a lock an ended thread held.
bool exitHasEndedOtherThreads() {
    using Query = BOOLEAN(WINAPI*)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    void* found = ntdll ? reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDllShutdownInProgress"))
                        : nullptr;
    return found != nullptr && reinterpret_cast<Query>(found)() != 0;
}

}  // namespace qv::platform
