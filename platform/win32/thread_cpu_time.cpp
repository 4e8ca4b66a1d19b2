/*
 * Asks Windows for the calling thread's processor time and the process's page fault count. Both
 * functions answer zero when the system call fails.
 */
#include "platform/thread_cpu_time.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

namespace qv::platform {

namespace {

// dwLowDateTime is unsigned, so it widens without a sign: high 1 and low 5 give 4294967301.
int64_t ticks(const FILETIME& t) {
    return (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

std::chrono::nanoseconds threadCpuTime() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return {};
    // In units of 100 ns.
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

int64_t pageFaults() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PageFaultCount;
}

}  // namespace qv::platform
