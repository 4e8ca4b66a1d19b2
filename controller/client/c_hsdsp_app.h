// The library's application object: starts the library's service once it is loaded and stops
// it when it is unloaded. The start waits for the first call into the library, so that the
// threads it starts never start under the system's loader lock (which holds while a library's
// static objects are built and destroyed); the stop runs when the object is destroyed with
// the library's other static objects, before those built ahead of it. Once its threads run the
// library is not unloaded before the process ends.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace hsdsp {

class CHSDspApp {
  public:
    // init starts the service, exit stops it.
    CHSDspApp(std::function<void()> init, std::function<void()> exit);
    CHSDspApp(const CHSDspApp&) = delete;
    CHSDspApp& operator=(const CHSDspApp&) = delete;
    // ExitInstance, unless it has run or the process's exit has ended the other threads.
    ~CHSDspApp();

    // The first call runs init, unless ExitInstance has run; true. Every exported entry point
    // calls this first, before it takes any lock of the library.
    bool InitInstance();
    // The first call runs exit; 0.
    int ExitInstance();

  private:
    std::function<void()> init_;
    std::function<void()> exit_;
    std::once_flag initOnce_;
    std::once_flag exitOnce_;
    std::atomic<bool> exited_{false};
};

}  // namespace hsdsp
