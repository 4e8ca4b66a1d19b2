// The API object after its shutdown. Shutting down stops discovery for the whole process for
// good, so these tests have a program of their own; starting the object starts discovery,
// which broadcasts: run only under scripts/isolated, with nothing but lo up.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller/client/dsp_name_list.h"
#include "controller/client/l_hsdsp_dll.h"
#include "testing/platform/require_only_loopback.h"
#include "tools/fake_controller/fake_controller.h"

namespace hsdsp {
namespace {

namespace fc = qv::fake_controller;

TEST(LHSDspDllShutdown, CommandsAreRefusedAndTheRestFindNoConnection) {
    // The API object starts discovery, which broadcasts.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    fc::FakeController::Config config;
    config.discovery = false;
    fc::FakeController fake(config);
    const qv::Result<void> started = fake.start();
    ASSERT_TRUE(started.ok()) << started.error().text;
    fake.withState([](fc::ControllerState& s) { s.animations = {"b", "a"}; });

    LHSDspDll dll(false);
    ASSERT_TRUE(dll.ConnectTo("127.0.0.1", 100)) << dll.GetLastError().GetText();
    DspNameList animations;
    ASSERT_TRUE(dll.GetNames(LHSDspDll::kAnimations, nullptr, animations));
    const std::size_t requestsBefore = fake.records().requests.size();

    dll.Shutdown();
    dll.Shutdown();
    EXPECT_FALSE(dll.Init());

    double value = 0;
    const DspPoint point{};
    const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
        {"ConnectTo", [&] { return dll.ConnectTo("127.0.0.1", 100); }},
        {"ExeCmd", [&] { return dll.ExeCmd("PLAY"); }},
        {"RootMode", [&] { return dll.RootMode(); }},
        {"Goto", [&] { return dll.Goto(1, 2); }},
        {"GetGlobalValue", [&] { return dll.GetGlobalValue(0, &value); }},
        {"SetGlobalValues", [&] { return dll.SetGlobalValues(0, 1, &value); }},
        {"SetGlobalValue", [&] { return dll.SetGlobalValue(0, 1.0); }},
        {"LoadBoot", [&] { return dll.LoadBoot("boot", 1); }},
    };
    for (const auto& [name, call] : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call());
        EXPECT_STREQ(dll.GetLastError().GetText(), "Dll already shutdown!");
    }

    // The list and picture exports make their own checks first, then find no connection.
    DspNameList catalogs;
    EXPECT_FALSE(dll.GetNames(LHSDspDll::kCatalogs, nullptr, catalogs));
    EXPECT_STREQ(dll.GetLastError().GetText(), "No current connection");
    EXPECT_FALSE(dll.SetPicture("Show", "P", 1, &point));
    EXPECT_STREQ(dll.GetLastError().GetText(), "No current connection");
    EXPECT_FALSE(dll.SetPicture("", "P", 1, &point));
    EXPECT_STREQ(dll.GetLastError().GetText(), "Catalog name must not be empty!");

    // Discovery has stopped and emptied its table: no controllers, and no error either.
    DspNameList controllers;
    EXPECT_FALSE(dll.GetHelioscantDSPs(controllers));
    EXPECT_STREQ(dll.GetLastError().GetText(), "");

    // A list filled before still walks.
    char name[8];
    EXPECT_TRUE(animations.GetNext(name, sizeof name));
    EXPECT_STREQ(name, "a");
    EXPECT_EQ(fake.records().requests.size(), requestsBefore);
}

// Init answers from its flags without the object lock, while Init and Shutdown on another
// thread write them under it. The other thread is told to go on by a relaxed flag, which
// orders nothing for ThreadSanitizer: only the object's own flags may.
TEST(LHSDspDllShutdown, AnInitOnAnotherThreadSeesTheStartAndTheShutdown) {
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    LHSDspDll dll(false);
    std::atomic<bool> started{false};
    std::thread other([&] {
        while (!started.load(std::memory_order_relaxed))
            std::this_thread::yield();
        // True while the object runs; the loop ends once the shutdown is seen.
        while (dll.Init())
            std::this_thread::yield();
    });
    EXPECT_TRUE(dll.Init());
    started.store(true, std::memory_order_relaxed);
    dll.Shutdown();
    other.join();
    EXPECT_FALSE(dll.Init());
}

}  // namespace
}  // namespace hsdsp
