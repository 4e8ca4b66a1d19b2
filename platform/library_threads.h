// What a library that runs threads of its own needs from the system around its unload and the
// process's exit.
#pragma once

namespace qv::platform {

// Keeps the module that holds this code (a shared library, or the program itself) loaded until
// the process ends. A library's threads cannot be joined while the system unloads it (on
// Windows a thread needs the loader's lock, which the unloading thread holds, to end), so a
// library whose threads run stays in place: a later unload request leaves it loaded.
void keepModuleLoaded();

// True while the process ends after the system has ended every other thread without letting it
// finish, as Windows does before it tells libraries that the process detaches: locks those
// threads held stay held and waits they were in stay half done, so exit code must then neither
// take a lock they shared nor wait for them. False where exit handlers run beside the threads
// that still run (POSIX), and before the process ends.
bool exitHasEndedOtherThreads();

}  // namespace qv::platform
