// What the calling thread itself has cost: its CPU time and the page faults taken while it ran.
// Benchmarks time cooks by these, because wall time on a shared machine also counts the time
// the thread waited preempted.
#pragma once

#include <chrono>
#include <cstdint>

namespace qv::platform {

std::chrono::nanoseconds threadCpuTime();
// Minor page faults of the calling thread where the system counts them per thread (Linux),
// else of the whole process.
int64_t pageFaults();

}  // namespace qv::platform
