#include "platform/ip_socket.h"

#include <algorithm>
#include <new>

namespace qv::platform {

namespace {

// The longest single system wait, so a thread whose socket another thread closes ends soon
// even where the system's shutdown does not wake it.
constexpr std::int64_t kWaitSliceMs = 50;

}  // namespace

std::shared_ptr<IpSocket> IpSocket::adopt(std::intptr_t handle, Error& error) {
    try {
        return std::shared_ptr<IpSocket>(new IpSocket(handle));
    } catch (const std::bad_alloc&) {
        IpSocket closer(handle);
        error = Error::other;
        return nullptr;
    }
}

IpSocket::Ready IpSocket::wait(WaitFor what, std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    for (;;) {
        if (closed_.load())
            return Ready::failed;
        const std::int64_t slice = std::min(ms, kWaitSliceMs);
        const Ready ready = waitOnce(what, static_cast<int>(slice));
        ms -= slice;
        if (ready != Ready::timedOut || ms <= 0)
            return closed_.load() ? Ready::failed : ready;
    }
}

void IpSocket::close() {
    if (!closed_.exchange(true))
        shutdownBoth();
}

}  // namespace qv::platform
