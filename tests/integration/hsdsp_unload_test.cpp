// HSDsp freed without a call, then freed and loaded again while its threads run, in a program
// that then ends with the library still loaded. The program must end (ctest's time limit catches a
// hang at the exit) and no thread may run library code that was unloaded (that ends the program
// with a crash). Loading the library starts discovery, which broadcasts: run only in a private
// network namespace with nothing but lo up (scripts/isolated).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/udp_receiver.h"
#include "tools/fake_controller/fake_controller.h"
#include "tools/hsdsp_client/hsdsp_library.h"

namespace {

namespace fc = qv::fake_controller;
using qv::hsdsp_client::HSDspLibrary;
using namespace std::chrono_literals;

// Never freed, so the library is still loaded when the program ends, as a program linked
// against it leaves it.
HSDspLibrary* keptLibrary = nullptr;

std::optional<HSDspLibrary> Load() {
    qv::Result<HSDspLibrary> loaded = HSDspLibrary::load(QV_HSDSP_LIBRARY);
    if (!loaded) {
        ADD_FAILURE() << loaded.error().text;
        return std::nullopt;
    }
    return std::move(loaded).value();
}

// First: once called, the library is never unloaded in this program.
TEST(HSDspUnload, ALibraryNeverCalledUnloadsAtOnceAndLeavesNoThread) {
    std::optional<HSDspLibrary> library = Load();
    ASSERT_TRUE(library);
    const auto freeing = std::chrono::steady_clock::now();
    library.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - freeing, 2s);
    // A thread started by the unload would run unloaded code, and crash, within these 300 ms of
    // the steady clock; nothing else shows it, and the library's own clock is out of reach.
    std::this_thread::sleep_for(300ms);
}

TEST(HSDspUnload, AFreedLibraryStaysInServiceAndTheProgramEndsWithItLoaded) {
    ASSERT_EQ(qv::platform::interfacesUp(), std::vector<std::string>{"lo"})
        << "HSDsp broadcasts once loaded: run under scripts/isolated, with only lo up";
    fc::FakeController::Config config;
    config.discovery = false;
    fc::FakeController fake(config);
    const qv::Result<void> started = fake.start();
    ASSERT_TRUE(started.ok()) << started.error().text;

    // After a command every thread of the library runs: discovery's receiver, the socket
    // module's two timers and the clock's resync.
    std::optional<HSDspLibrary> first = Load();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->Connect("127.0.0.1", 100)) << first->lastError();
    ASSERT_TRUE(first->ExeCmd("PLAY 1")) << first->lastError();

    // The free cannot join those threads, so it leaves the library in place at once instead of
    // waiting for them and then unloading code they still run.
    const auto freeing = std::chrono::steady_clock::now();
    first.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - freeing, 2s);
    // The timers tick every 10 ms: on unloaded code they would crash the program within these
    // 300 ms of the steady clock (thirty ticks); nothing else shows it.
    std::this_thread::sleep_for(300ms);

    // Loaded again, it is the same library with the connection it had.
    std::optional<HSDspLibrary> second = Load();
    ASSERT_TRUE(second);
    keptLibrary = std::make_unique<HSDspLibrary>(std::move(*second)).release();
    ASSERT_TRUE(keptLibrary->ExeCmd("PLAY 2")) << keptLibrary->lastError();
    EXPECT_EQ(fake.withState([](fc::ControllerState& s) { return s.commandLines; }),
              (std::vector<std::string>{"PLAY 1", "PLAY 2"}));
    const std::vector<fc::RecordedRequest> requests = fake.records().requests;
    ASSERT_FALSE(requests.empty());
    for (const fc::RecordedRequest& request : requests)
        EXPECT_EQ(request.connection, requests.front().connection);
}

}  // namespace
