#include "platform/library.h"

#include <dlfcn.h>

#include <utility>

namespace qv::platform {

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

Library::~Library() { close(); }

Library Library::open(const std::string& path) {
    Library lib;
    lib.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle_) {
        const char* why = dlerror();
        lib.error_ = why ? why : "cannot load " + path;
    }
    return lib;
}

void* Library::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return dlsym(handle_, name);
}

void Library::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

const char* librarySuffix() { return ".so"; }

}  // namespace qv::platform
