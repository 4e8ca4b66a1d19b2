/*
 * Counts the existing socket implementations in an atomic that constructor and destructor adjust;
 * relaxed order suffices because the number guards no other data.
 */
#include "controller/system/li_socket_base.h"

#include <atomic>

namespace hsdsp {

namespace {

std::atomic<std::int32_t> live{0};

}  // namespace

LiSocketBase::LiSocketBase() {
    live.fetch_add(1, std::memory_order_relaxed);
}

LiSocketBase::~LiSocketBase() {
    live.fetch_sub(1, std::memory_order_relaxed);
}

std::int32_t LiSocketBase::LiveCount() {
    return live.load(std::memory_order_relaxed);
}

}  // namespace hsdsp
