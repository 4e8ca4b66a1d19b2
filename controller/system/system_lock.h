// SystemLock guards everything the framework shares between threads. A thread gives up every
// level of it while it sleeps or waits for anything else and takes it back afterwards.
#pragma once

#include "controller/system/l_mutex.h"

namespace hsdsp {

// Constant-initialised and never closed, so it exists before any static constructor runs and
// until the process ends.
extern constinit LMutex SystemLock;

// The release step of scope guards around SystemLock.
void SystemUnlock();

}  // namespace hsdsp
