// Tests that leave framework state behind on purpose: each must be failed by the leftover check
// that every framework test program runs (ctest runs each alone and reads its verdict).
#include <gtest/gtest.h>

#include "controller/system/system_lock.h"
#include "testing/controller/memory_socket.h"

namespace hsdsp {
namespace {

TEST(PlantedLeftover, ASocketStillOpen) {
    static AMem<LiSocketBase> kept = testing::MemorySocket::Create({}, 0x7F000001, 1);
    ASSERT_TRUE(kept);
}

TEST(PlantedLeftover, SystemLockHeld) {
    SystemLock.Lock();
}

}  // namespace
}  // namespace hsdsp
