/*
 * Counts the start and stop callbacks of a CHSDspApp: four threads racing into InitInstance must
 * cause one start, and the stop must have run exactly once by the end of the object's life.
 */
#include "controller/client/c_hsdsp_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace hsdsp {
namespace {

struct Calls {
    std::atomic<int> init{0};
    std::atomic<int> exit{0};
};

TEST(CHSDspApp, StartsOnTheFirstCallOnlyAndStopsOnceAtTheLatestWhenDestroyed) {
    Calls calls;
    {
        CHSDspApp app([&] { ++calls.init; }, [&] { ++calls.exit; });
        EXPECT_EQ(calls.init, 0) << "building the object starts nothing";
        std::vector<std::thread> callers;
        for (int i = 0; i < 4; ++i)
            callers.emplace_back([&] { EXPECT_TRUE(app.InitInstance()); });
        for (std::thread& caller : callers)
            caller.join();
        EXPECT_EQ(calls.init, 1);
        EXPECT_EQ(calls.exit, 0);
    }
    EXPECT_EQ(calls.exit, 1);
}

TEST(CHSDspApp, AStopBeforeTheFirstCallLeavesTheServiceUnstarted) {
    Calls calls;
    {
        CHSDspApp app([&] { ++calls.init; }, [&] { ++calls.exit; });
        EXPECT_EQ(app.ExitInstance(), 0);
        // The earlier stop is final: this call must not run the start callback, and neither the
        // next stop nor the destructor may count a second exit.
        app.InitInstance();
        app.ExitInstance();
    }
    EXPECT_EQ(calls.init, 0);
    EXPECT_EQ(calls.exit, 1);
}

}  // namespace
}  // namespace hsdsp
