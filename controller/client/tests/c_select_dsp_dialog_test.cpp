/*
 * Drives the dialog's logic with no real window. Tests fill a DspTable and, in all but the last,
 * pass the fixture a function that plays the user's typing, clicks and timer ticks between
 * OnInitDialog and OnDestroy. What the dialog shows is checked inside that function; what it
 * leaves in the caller's text is checked after RunModal returns. The dialog reads the table
 * through a callback, so a test can change the table halfway and look for the change after
 * OnTimer.
 */
#include "controller/client/c_select_dsp_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controller/client/dsp_table.h"

namespace hsdsp {
namespace {

using qv::platform::PickerDialogEnd;
using qv::platform::PickerDialogLogic;

// The dialog on a table of its own, run by a stand-in for the window that plays what the user
// does between the window's opening and its end.
class CSelectDspDialogTest : public ::testing::Test {
  protected:
    using User = std::function<void(CSelectDspDialog&)>;

    // The third callback takes the window's place: RunModal enters it, the user function acts on
    // the dialog, and the answer is whether the dialog ended by connecting. text goes in as the
    // first text and comes out as the choice.
    bool Run(AString& text, const User& user) {
        CSelectDspDialog dialog([this] { return table.CopyOut(); }, [this] { ++discoveryStarts; },
                                [&](PickerDialogLogic& logic) {
                                    logic.OnInitDialog();
                                    // The cast is valid only because the logic handed over is the
                                    // dialog made above, seen through its base class.
                                    user(static_cast<CSelectDspDialog&>(logic));
                                    logic.OnDestroy();
                                    return logic.GetEnd() == PickerDialogEnd::connect;
                                });
        return dialog.RunModal(text);
    }

    // Runs the dialog with an empty first text; the chosen text, or "(cancelled)".
    std::string Choose(const User& user) {
        AString text;
        return Run(text, user) ? text.GetText() : "(cancelled)";
    }

    // The table's clock stands still until a test moves it, so the time a run takes cannot change
    // what the table holds.
    std::uint32_t now = 1000;
    DspTable table{[this] { return now; }};
    int discoveryStarts = 0;
};

TEST_F(CSelectDspDialogTest, OpensWithTheFirstLineSelectedAndInTheTextField) {
    // Stage left is added second yet must be listed first; its name and its address are both the
    // lower, so either sort key gives this order.
    table.AddOrRefresh("Stage right", 0x0A000006, 0);
    table.AddOrRefresh("Stage left", 0x0A000005, 0);
    EXPECT_EQ(Choose([](CSelectDspDialog& dialog) {
                  EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{
                                                   "Stage left (10.0.0.5)",
                                                   "Stage right (10.0.0.6)",
                                               }));
                  EXPECT_EQ(dialog.GetSelectedLine(), 0);
                  EXPECT_EQ(dialog.GetEditText(), "Stage left (10.0.0.5)");
                  dialog.OnOK();
              }),
              "Stage left (10.0.0.5)");
    EXPECT_EQ(discoveryStarts, 1);
}

TEST_F(CSelectDspDialogTest, ConnectGivesTheSelectedLineElseTheTypedText) {
    table.AddOrRefresh("Stage left", 0x0A000005, 0);
    table.AddOrRefresh("Stage right", 0x0A000006, 0);
    struct Case {
        const char* typed;
        int line;
        const char* chosen;
    };
    for (const Case& c : {
             Case{"stage R", 1, "Stage right (10.0.0.6)"}, Case{"10.0.0.9", -1, "10.0.0.9"},
             Case{"Stage left (10.0.0.5) x", -1, "Stage left (10.0.0.5) x"},
             Case{"", 0, "Stage left (10.0.0.5)"},  // the empty text selects the first line
         }) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Choose([&](CSelectDspDialog& dialog) {
                      dialog.OnEditChange(c.typed);
                      EXPECT_EQ(dialog.GetSelectedLine(), c.line);
                      EXPECT_EQ(dialog.GetEditText(), c.typed) << "typing selects, no more";
                      dialog.OnOK();
                  }),
                  c.chosen);
    }
}

TEST_F(CSelectDspDialogTest, ChoosingALineFillsTheTextFieldAndADoubleClickConnects) {
    table.AddOrRefresh("A", 1, 0);
    table.AddOrRefresh("B", 2, 0);
    table.AddOrRefresh("C", 3, 0);
    EXPECT_EQ(Choose([](CSelectDspDialog& dialog) {
                  dialog.OnLineSelected(2);
                  EXPECT_EQ(dialog.GetEditText(), "C (0.0.0.3)");
                  dialog.OnLineSelected(1);
                  dialog.OnListDblClk();
                  EXPECT_EQ(dialog.GetEnd(), PickerDialogEnd::connect);
              }),
              "B (0.0.0.2)");
}

TEST_F(CSelectDspDialogTest, CancelLeavesTheTextAsItWas) {
    table.AddOrRefresh("A", 1, 0);
    for (const char* first : {"", "kept"}) {
        AString text(first);
        EXPECT_FALSE(Run(text, [](CSelectDspDialog& dialog) {
            dialog.OnEditChange("typed");
            dialog.OnCancel();
        }));
        EXPECT_STREQ(text.GetText(), first);
    }
}

TEST_F(CSelectDspDialogTest, AFirstTextIsShownAndSelectsItsLine) {
    table.AddOrRefresh("Stage left", 0x0A000005, 0);
    table.AddOrRefresh("Stage right", 0x0A000006, 0);
    AString text("stage r");
    EXPECT_TRUE(Run(text, [](CSelectDspDialog& dialog) {
        EXPECT_EQ(dialog.GetEditText(), "stage r");
        EXPECT_EQ(dialog.GetSelectedLine(), 1);
        dialog.OnOK();
    }));
    EXPECT_STREQ(text.GetText(), "Stage right (10.0.0.6)");
}

TEST_F(CSelectDspDialogTest, RefillsKeepTheChoiceAndShowChangesOnTheNextTick) {
    table.AddOrRefresh("Stage right", 0x0A000006, 0);
    EXPECT_EQ(Choose([this](CSelectDspDialog& dialog) {
                  dialog.OnEditChange("Stage r");
                  const auto version = dialog.GetLinesVersion();

                  now += 500;
                  table.AddOrRefresh("Stage right", 0x0A000006, 0);  // heard again
                  dialog.OnTimer();
                  EXPECT_EQ(dialog.GetLinesVersion(), version) << "a renewal refills nothing";

                  table.AddOrRefresh("Stage centre", 0x0A000004, 0);
                  table.AddOrRefresh("Beam", 0x0A000003, 0);
                  dialog.OnTimer();
                  EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{
                                                   "Beam (10.0.0.3)",
                                                   "Stage centre (10.0.0.4)",
                                                   "Stage right (10.0.0.6)",
                                               }));
                  EXPECT_EQ(dialog.GetSelectedLine(), 2) << "the typed text selects again";
                  EXPECT_EQ(dialog.GetEditText(), "Stage r");

                  // The list still has three lines with the same addresses, so a refill cannot be
                  // decided by those alone; the name counts too. "Stage rear" also begins with
                  // "Stage r", so it is selected and becomes the choice.
                  table.Remove(0x0A000006);
                  table.AddOrRefresh("Stage rear", 0x0A000006, 0);
                  dialog.OnTimer();
                  EXPECT_EQ(dialog.GetLines().back(), "Stage rear (10.0.0.6)")
                      << "a new name shows on the next tick";
                  dialog.OnOK();
              }),
              "Stage rear (10.0.0.6)");
}

TEST_F(CSelectDspDialogTest, AListThatFillsLaterSelectsItsFirstLineWhileNothingIsTyped) {
    EXPECT_EQ(Choose([this](CSelectDspDialog& dialog) {
                  EXPECT_EQ(dialog.GetSelectedLine(), -1);
                  EXPECT_EQ(dialog.GetEditText(), "");
                  // No text has been typed, so the first line to arrive is selected and also fills
                  // the field, unlike a refill after typing, which leaves the field alone.
                  table.AddOrRefresh("Late", 0x0A000008, 0);
                  dialog.OnTimer();
                  EXPECT_EQ(dialog.GetSelectedLine(), 0);
                  EXPECT_EQ(dialog.GetEditText(), "Late (10.0.0.8)");
                  dialog.OnOK();
              }),
              "Late (10.0.0.8)");
}

TEST_F(CSelectDspDialogTest, NoTickRefillsOnceTheWindowIsGone) {
    table.AddOrRefresh("A", 1, 0);
    CSelectDspDialog dialog([this] { return table.CopyOut(); }, {},
                            [](PickerDialogLogic& logic) {
                                logic.OnInitDialog();
                                logic.OnDestroy();
                                return false;
                            });
    AString text;
    EXPECT_FALSE(dialog.RunModal(text));
    const auto version = dialog.GetLinesVersion();
    // B would change the lines if the late tick still read the table, so an unchanged version
    // shows that no refill follows OnDestroy.
    table.AddOrRefresh("B", 2, 0);
    dialog.OnTimer();
    EXPECT_EQ(dialog.GetLinesVersion(), version);
}

}  // namespace
}  // namespace hsdsp
