// HSDspDll_SelectDialog in the system's window, driven from a second thread while the export
// runs it, with a fake controller "Stage left" found by discovery. Needs a display (xvfb-run)
// and, as the library broadcasts once loaded, a private network namespace with only lo up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/platform/dialog_driver.h"
#include "testing/platform/require_only_loopback.h"
#include "tools/fake_controller/fake_controller.h"
#include "tools/hsdsp_client/hsdsp_library.h"

namespace {

namespace fc = qv::fake_controller;
using qv::hsdsp_client::HSDspLibrary;
using qv::platform::testing::DialogDriver;

// Runs the library's modal dialog on the test's thread while a second thread finds the window by
// its caption and types and presses in it. Select() joins the two: it returns the export's answer
// once the dialog is closed and the driver has finished. Each test gets its own controller and
// loads the library itself.
constexpr const char* kCaption = "Select Helioscant DSP";
// Control ids handed to DialogDriver; they must equal those of the library's own dialog.
constexpr int kConnect = 1;
constexpr int kCancel = 2;
constexpr int kList = 1000;
constexpr int kText = 1001;
constexpr int kWaitMs = 10000;

class HSDspSelectDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        // HSDsp broadcasts once loaded.
        const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
        ASSERT_TRUE(isolated.ok()) << isolated.error().text;
        fc::FakeController::Config config;
        config.name = "Stage left";
        // Started before the library is loaded, so discovery has a controller to find.
        fake = std::make_unique<fc::FakeController>(config);
        const qv::Result<void> started = fake->start();
        ASSERT_TRUE(started.ok()) << started.error().text;
        qv::Result<HSDspLibrary> loaded = HSDspLibrary::load(QV_HSDSP_LIBRARY);
        ASSERT_TRUE(loaded.ok()) << loaded.error().text;
        library = std::move(loaded).value();
    }

    // Runs the export while user drives the dialog; a dialog left open is cancelled.
    bool Select(char* out, std::int32_t capacity,
                const std::function<void(const DialogDriver&)>& user) {
        // SelectDialog does not return while the window is open, so the driving needs a thread of
        // its own, started beforehand.
        std::thread driver([&] {
            const DialogDriver dialog = DialogDriver::find(kCaption, kWaitMs);
            if (!dialog.isOpen()) {
                ADD_FAILURE() << "no window captioned " << kCaption;
                return;
            }
            user(dialog);
            // Also covers a user callback that gave up at a failed ASSERT: cancelling lets
            // SelectDialog return, so the test fails instead of hanging.
            if (!dialog.waitClosed(kWaitMs)) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.press(kCancel);
            }
        });
        const bool chosen = library->SelectDialog(out, capacity);
        // The thread uses user by reference, so it must end before this call returns.
        driver.join();
        return chosen;
    }

    // Declared before library and therefore destroyed after it, so the controller outlives the
    // library handle.
    std::unique_ptr<fc::FakeController> fake;
    std::optional<HSDspLibrary> library;
};

TEST_F(HSDspSelectDialog, ConnectReturnsTheChosenLineAndCancelLeavesTheBuffer) {
    char text[64] = "kept";
    // Text is typed before the cancel, to show that it does not reach the caller's buffer.
    EXPECT_FALSE(Select(text, sizeof text, [](const DialogDriver& dialog) {
        dialog.type(kText, "typed");
        dialog.press(kCancel);
    }));
    EXPECT_STREQ(text, "kept");

    EXPECT_TRUE(Select(text, sizeof text, [](const DialogDriver& dialog) {
        // Discovery fills the list while the dialog is open, so the line has to be waited for.
        ASSERT_TRUE(dialog.waitLineCount(kList, 1, kWaitMs)) << "the fake controller is listed";
        EXPECT_EQ(dialog.lines(kList), std::vector<std::string>{"Stage left (127.0.0.1)"});
        // A partial name in other case is enough: the caller gets the full listed line, which
        // Connect accepts below.
        dialog.type(kText, "stage");
        dialog.press(kConnect);
    }));
    EXPECT_STREQ(text, "Stage left (127.0.0.1)");
    EXPECT_TRUE(library->Connect(text, 100)) << library->lastError();

    char shortText[6] = "kept";
    EXPECT_TRUE(Select(shortText, sizeof shortText, [](const DialogDriver& dialog) {
        // Matches no listed controller, so the typed text itself is returned, cut to five
        // characters and the terminator.
        dialog.type(kText, "Spare 7");
        dialog.press(kConnect);
    }));
    EXPECT_STREQ(shortText, "Spare");
}

}  // namespace
