/*
 * Reads the calling thread's processor time and a count of page faults.
 */
#include "platform/thread_cpu_time.h"

#include <sys/resource.h>
#include <time.h>

namespace qv::platform {

std::chrono::nanoseconds threadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

int64_t pageFaults() {
    rusage usage{};
#ifdef RUSAGE_THREAD
    getrusage(RUSAGE_THREAD, &usage);
#else
    // Without per-thread figures the count covers the whole process.
    getrusage(RUSAGE_SELF, &usage);
#endif
    // Minor faults only, those served without disk access.
    return usage.ru_minflt;
}

}  // namespace qv::platform
