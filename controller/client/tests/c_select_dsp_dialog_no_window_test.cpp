#include <gtest/gtest.h>

#include "controller/client/c_select_dsp_dialog.h"

namespace hsdsp {
namespace {

// Where the system has no dialog to show, the picker answers as Cancel does.
TEST(CSelectDspDialogWithoutWindow, ReturnsFalseAndLeavesTheText) {
    int copies = 0;
    CSelectDspDialog dialog(
        [&] {
            ++copies;
            return HArray<DspTableEntry>();
        },
        {});
    AString text("kept");
    EXPECT_FALSE(dialog.RunModal(text));
    EXPECT_STREQ(text.GetText(), "kept");
    EXPECT_EQ(copies, 0) << "no window, no list";
}

}  // namespace
}  // namespace hsdsp
