#include "controller/system/sync_center.h"

#include <atomic>

#include "controller/system/never_destroyed.h"

namespace hsdsp {

SyncCenter& SyncCenter::get() {
    static NeverDestroyed<SyncCenter> center;
    return center.get();
}

std::int32_t SyncCenter::threadId() {
    static std::atomic<std::int32_t> next{1};
    thread_local const std::int32_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

}  // namespace hsdsp
