// The picker in the system's own window, driven from a second thread while the first runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controller/client/c_select_dsp_dialog.h"
#include "controller/client/dsp_table.h"
#include "testing/platform/dialog_driver.h"

namespace hsdsp {
namespace {

using qv::platform::testing::DialogDriver;

// The dialog's caption and control numbers, as its resource must have them.
constexpr const char* kCaption = "Select Helioscant DSP";
constexpr int kConnect = 1;
constexpr int kCancel = 2;
constexpr int kList = 1000;
constexpr int kText = 1001;
// One limit serves twice: for the window to appear, and for it to close after the user function is
// done.
constexpr int kWaitMs = 10000;

// RunModal holds the test's thread until the dialog ends, so the window is driven from a second
// thread. The table is shared: the dialog copies it out on the first thread while a test may add
// to it on the second.
class PickerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        table.AddOrRefresh("Stage right", 0x0A000006, 0);
        table.AddOrRefresh("Stage left", 0x0A000005, 0);
        table.AddOrRefresh("Beam", 0x0A000003, 0);
    }

    // Runs the dialog with text as its first text while user drives it from another thread;
    // a dialog that user leaves open is cancelled, so a failing test cannot hang.
    bool Run(AString& text, const std::function<void(const DialogDriver&)>& user) {
        // The driver must start before RunModal, which does not return while the window is open;
        // find then waits for the caption to appear.
        std::thread driver([&] {
            const DialogDriver dialog = DialogDriver::find(kCaption, kWaitMs);
            if (!dialog.isOpen()) {
                ADD_FAILURE() << "no window captioned " << kCaption;
                return;
            }
            user(dialog);
            if (!dialog.waitClosed(kWaitMs)) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.press(kCancel);
            }
        });
        CSelectDspDialog picker([this] { return table.CopyOut(); }, [this] { ++discoveryStarts; });
        const bool connected = picker.RunModal(text);
        // The driver's function refers to locals of the test and reports failures of its own, so
        // it has to end before Run returns. A std::thread destroyed without a join would also end
        // the program.
        driver.join();
        return connected;
    }

    std::uint32_t now = 1000;
    DspTable table{[this] { return now; }};
    int discoveryStarts = 0;
};

TEST_F(PickerWindowTest, ShowsTheControllersRefreshesAndConnectsWithATypedName) {
    AString text;
    EXPECT_TRUE(Run(text, [this](const DialogDriver& dialog) {
        EXPECT_EQ(dialog.lines(kList), (std::vector<std::string>{
                                           "Beam (10.0.0.3)",
                                           "Stage left (10.0.0.5)",
                                           "Stage right (10.0.0.6)",
                                       }));
        EXPECT_EQ(dialog.selectedLine(kList), 0);
        EXPECT_EQ(dialog.text(kText), "Beam (10.0.0.3)");

        const std::filesystem::path logs = QV_TEST_LOGS_DIR;
        std::filesystem::create_directories(logs);
        EXPECT_TRUE(dialog.saveImage((logs / "picker_dialog.bmp").string()));

        // This runs on the driver's thread with the dialog open, and nothing here calls OnTimer:
        // the window itself has to pick up the fourth line within 2000 ms.
        table.AddOrRefresh("Stage centre", 0x0A000004, 0);
        EXPECT_TRUE(dialog.waitLineCount(kList, 4, 2000)) << "the list refreshes itself";
        EXPECT_EQ(dialog.lines(kList).at(1), "Stage centre (10.0.0.4)");

        // With no line selected, connecting returns the typed text itself, so a controller that is
        // not listed can still be named.
        dialog.type(kText, "Spare 7");
        EXPECT_EQ(dialog.selectedLine(kList), -1) << "no line begins with the typed name";
        dialog.press(kConnect);
    }));
    EXPECT_STREQ(text.GetText(), "Spare 7");
    EXPECT_EQ(discoveryStarts, 1);
}

TEST_F(PickerWindowTest, TypingTheStartOfANameConnectsWithItsLine) {
    AString text;
    EXPECT_TRUE(Run(text, [](const DialogDriver& dialog) {
        dialog.type(kText, "stage r");
        // The lines are Beam 0, Stage left 1 and Stage right 2; the match ignores case, and the
        // field keeps the typed text until the choice is returned.
        EXPECT_EQ(dialog.selectedLine(kList), 2);
        EXPECT_EQ(dialog.text(kText), "stage r");
        dialog.press(kConnect);
    }));
    EXPECT_STREQ(text.GetText(), "Stage right (10.0.0.6)");
}

TEST_F(PickerWindowTest, ClickingALineShowsItInTheTextField) {
    AString text;
    EXPECT_TRUE(Run(text, [](const DialogDriver& dialog) {
        dialog.clickLine(kList, 1);
        EXPECT_EQ(dialog.text(kText), "Stage left (10.0.0.5)");
        dialog.press(kConnect);
    }));
    EXPECT_STREQ(text.GetText(), "Stage left (10.0.0.5)");
}

TEST_F(PickerWindowTest, CancelOrTheCloseBoxLeavesTheTextUntouched) {
    const std::function<void(const DialogDriver&)> ways[] = {
        [](const DialogDriver& dialog) { dialog.press(kCancel); },
        [](const DialogDriver& dialog) { dialog.close(); },
    };
    for (const auto& leave : ways) {
        AString text("kept");
        EXPECT_FALSE(Run(text, [&](const DialogDriver& dialog) {
            // Typing first gives each way out something to discard, so "kept" shows that the edit
            // did not reach the caller.
            dialog.type(kText, "typed");
            leave(dialog);
        }));
        EXPECT_STREQ(text.GetText(), "kept");
    }
}

}  // namespace
}  // namespace hsdsp
