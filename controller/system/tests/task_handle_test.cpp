#include "controller/system/task_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "controller/system/tasks.h"

namespace hsdsp {
namespace {

// The handle keeps the record after its thread ended, also when the task dropped everything
// else; AddressSanitizer sees a record freed under a handle.
TEST(TaskHandle, OutlivesItsTaskAndJoinsItByHandle) {
    auto seen = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> leave{false};
    TaskHandle handle = TaskHandle::Start("Handle Worker", 2, 0, [seen, &leave] {
        while (!leave)
            *seen = 1;
    });
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle.Running());
    EXPECT_EQ(TaskGetCurrent("handle worker"), handle.Record());
    EXPECT_FALSE(handle.Join(3)) << "the task still runs";

    leave = true;
    EXPECT_TRUE(handle.Join(500));
    EXPECT_FALSE(handle.Running());
    EXPECT_EQ(seen->load(), 1);
    EXPECT_EQ(seen.use_count(), 1) << "the closure was not let go when the task ended";
    EXPECT_EQ(TaskGetCurrent("Handle Worker"), nullptr);
    // Other tasks come and go; the ended one stays what it was.
    TaskHandle other = TaskHandle::Start("Handle Worker", 0, 0, [] {});
    EXPECT_TRUE(other.Join(500));
    EXPECT_STREQ(handle.Record()->name, "Handle Worker");
    EXPECT_EQ(handle.Record()->priority, 2);
    EXPECT_TRUE(handle.Join(0));
    handle.Signal(1u << 8);

    TaskHandle empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.Running());
    EXPECT_FALSE(empty.Join(1));
}

}  // namespace
}  // namespace hsdsp
