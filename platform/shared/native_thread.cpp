// A thread's ownership, alike on both systems: a moved-from thread owns nothing, and an owner
// that goes without joining detaches.
#include "platform/native_thread.h"

#include <utility>

namespace qv::platform {

NativeThread::NativeThread(NativeThread&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), started_(std::exchange(other.started_, false)) {}

NativeThread& NativeThread::operator=(NativeThread&& other) noexcept {
    if (this != &other) {
        detach();
        handle_ = std::exchange(other.handle_, 0);
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

NativeThread::~NativeThread() {
    detach();
}

}  // namespace qv::platform
