#include "testing/platform/wait_until.h"

#include <thread>

namespace qv::testing {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        // Short naps rather than a busy spin, so a loaded machine (or Wine) runs the thread
        // the test waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qv::testing
