/*
 * Checks the message box that writes to standard error and answers at once, and the responder that
 * can be installed to answer in its place.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"

namespace qv::platform {
namespace {

// Without a desktop the box must neither block nor lose its text, and its answers lead a
// failure reporter into printing later reports.
TEST(PosixMessageBox, WritesTheTextAndAnswersWithoutWaiting) {
    ::testing::internal::CaptureStderr();
    // The carriage return in the text is expected to come out as a line feed.
    EXPECT_EQ(showMessageBox("  File:  a.cpp\r  Line:  3", "System Failure!",
                             MessageBoxStyle::errorYesNoCancel),
              MessageBoxAnswer::no);
    EXPECT_EQ(showMessageBox("Report?", "cDEBUG()", MessageBoxStyle::questionYesNo),
              MessageBoxAnswer::yes);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[System Failure!]   File:  a.cpp\n  Line:  3\n[cDEBUG()] Report?\n");
}

TEST(PosixMessageBox, AResponderAnswersInstead) {
    std::string seen;
    setMessageBoxResponder([&](const char* text, const char* caption, MessageBoxStyle) {
        seen = std::string(caption) + ":" + text;
        return MessageBoxAnswer::cancel;
    });
    // The null text must reach the responder as an empty string, since adding a null pointer to a
    // std::string is undefined.
    EXPECT_EQ(showMessageBox(nullptr, "c", MessageBoxStyle::questionYesNo),
              MessageBoxAnswer::cancel);
    EXPECT_EQ(seen, "c:");
    // The responder refers to the local variable seen, so it must be removed before this test
    // ends.
    setMessageBoxResponder(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(showMessageBox("t", "c", MessageBoxStyle::questionYesNo), MessageBoxAnswer::yes);
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace qv::platform
