#include "controller/client/c_hsdsp_app.h"

#include <utility>

#include "platform/library_threads.h"

namespace hsdsp {

CHSDspApp::CHSDspApp(std::function<void()> init, std::function<void()> exit)
    : init_(std::move(init)), exit_(std::move(exit)) {}

// At the process's exit on Windows the system has ended every other thread first, wherever it
// stood: a stop that took the library's locks or joined its threads would wait for ever, and the
// system reclaims the threads, sockets and memory itself.
CHSDspApp::~CHSDspApp() {
    if (!qv::platform::exitHasEndedOtherThreads())
        ExitInstance();
}

bool CHSDspApp::InitInstance() {
    std::call_once(initOnce_, [this] {
        // A library unloaded before its first call starts nothing.
        if (init_ && !exited_.load(std::memory_order_acquire))
            init_();
    });
    return true;
}

int CHSDspApp::ExitInstance() {
    std::call_once(exitOnce_, [this] {
        exited_.store(true, std::memory_order_release);
        if (exit_)
            exit_();
    });
    return 0;
}

}  // namespace hsdsp
