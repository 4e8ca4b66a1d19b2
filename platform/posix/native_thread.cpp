/*
 * Runs threads on pthreads so that the stack size can be chosen. The pthread_t is kept as an
 * integer in handle_, which counts only while started_ is true; join and detach both clear
 * started_, so a second call does nothing and the object can start again.
 */
#include "platform/native_thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace qv::platform {

namespace {

static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

// Copies bytes because pthread_t may be an integer or a pointer; the static_assert above ensures
// that it fits.
pthread_t Native(std::uintptr_t handle) {
    pthread_t thread{};
    std::memcpy(&thread, &handle, sizeof(thread));
    return thread;
}

std::uintptr_t Handle(pthread_t thread) {
    std::uintptr_t handle = 0;
    std::memcpy(&handle, &thread, sizeof(thread));
    return handle;
}

struct Start {
    NativeThread::Entry entry;
    void* argument;
};

// Takes over the Start block and frees it once entry returns.
void* Run(void* start) {
    const std::unique_ptr<Start> owned(static_cast<Start*>(start));
    owned->entry(owned->argument);
    return nullptr;
}

}  // namespace

bool NativeThread::start(std::size_t stackBytes, Entry entry, void* argument) {
    if (started_)
        return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // A size the system refuses leaves its default.
    if (stackBytes > 0)
        (void)pthread_attr_setstacksize(&attributes, stackBytes);
    auto start = std::make_unique<Start>(Start{entry, argument});
    pthread_t thread{};
    // Until creation succeeds this function owns the block and frees it on failure. Afterwards the
    // new thread does, so release must follow, or the block would be freed twice.
    const bool created = pthread_create(&thread, &attributes, &Run, start.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        return false;
    (void)start.release();
    handle_ = Handle(thread);
    started_ = true;
    return true;
}

void NativeThread::join() {
    if (!started_)
        return;
    pthread_join(Native(handle_), nullptr);
    started_ = false;
}

void NativeThread::detach() {
    if (!started_)
        return;
    pthread_detach(Native(handle_));
    started_ = false;
}

// POSIX threads are not ended from outside while a process runs its exit handlers, and an
// ending thread takes no lock the joiner could hold.
bool NativeThread::hasEnded() const {
    return false;
}

bool NativeThread::waitEnd(std::uint32_t) const {
    return true;
}

std::size_t NativeThread::currentStackSize() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    std::size_t size = 0;
    if (pthread_attr_getstacksize(&attributes, &size) != 0)
        size = 0;
    pthread_attr_destroy(&attributes);
    return size;
}

}  // namespace qv::platform
