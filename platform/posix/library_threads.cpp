#include "platform/library_threads.h"

#include <dlfcn.h>

namespace qv::platform {

// Opens this code's own library once more, marked never to be unloaded. In a program (no
// shared library holds the code) the open finds nothing and changes nothing.
void keepModuleLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&keepModuleLoaded), &info) == 0 || info.dli_fname == nullptr)
        return;
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// POSIX ends no thread from outside while the exit handlers run.
bool exitHasEndedOtherThreads() {
    return false;
}

}  // namespace qv::platform
