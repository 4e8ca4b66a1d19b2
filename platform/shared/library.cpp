/*
 * Passes a library handle between owners: a moved-from Library holds null, and assignment closes
 * the handle held before.
 */
#include "platform/library.h"

#include <utility>

namespace qv::platform {

Library::Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Library::~Library() {
    close();
}

}  // namespace qv::platform
