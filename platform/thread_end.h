// What the standard library cannot tell about a std::thread: whether it has ended without
// joining it, and a wait for its end with a time limit.
#pragma once

#include <cstdint>
#include <thread>

namespace qv::platform {

// True when the thread has ended, also when the system ended it without letting it finish
// (as Windows does to other threads when a process exits); false while it runs or where the
// system cannot tell.
bool threadHasEnded(std::thread& thread);

// Waits up to ms for the thread to end; true when it has (then join returns at once). Where a
// thread that has done its last work never waits for anything on its way out, true at once.
bool waitThreadEnd(std::thread& thread, std::uint32_t ms);

}  // namespace qv::platform
