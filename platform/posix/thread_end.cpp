#include "platform/thread_end.h"

namespace qv::platform {

// POSIX threads are not ended from outside while a process runs its exit handlers, and an
// ending thread takes no lock the joiner could hold.
bool threadHasEnded(std::thread&) {
    return false;
}

bool waitThreadEnd(std::thread&, std::uint32_t) {
    return true;
}

}  // namespace qv::platform
