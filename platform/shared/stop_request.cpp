/*
 * Keeps one process-wide flag that the SIGINT and SIGTERM handler sets and callers poll; nothing
 * clears it, so a stop request stays in force.
 */
#include "platform/stop_request.h"

#include <atomic>
#include <csignal>

namespace qv::platform {

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onStopSignal(int) {
    requested = true;
}

}  // namespace

void catchStopRequests() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

bool stopRequested() {
    return requested;
}

}  // namespace qv::platform
