/*
 * Loads shared libraries through dlopen; a Library owns its handle, and close clears it so that a
 * second close does nothing.
 */
#include "platform/library.h"

#include <dlfcn.h>

namespace qv::platform {

Result<Library> Library::open(const std::string& path) {
    Library lib;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    lib.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle_) {
        const char* why = dlerror();
        return Error<>{0, why ? why : "cannot load " + path};
    }
    return lib;
}

void* Library::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return dlsym(handle_, name);
}

void Library::close() {
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
}

const char* librarySuffix() {
    return ".so";
}

}  // namespace qv::platform
