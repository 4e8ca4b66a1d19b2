/*
 * Drives the failure reporter through scripted message boxes. The fixture installs a responder
 * that takes its answers from a queue and records what each box showed. A test therefore queues
 * the user's choices first, then reports, then looks at the recorded boxes and the reporter's two
 * mode flags. An empty queue stands for a box that could not be shown, so a test that forgets an
 * answer follows the failure path.
 */
#include "controller/system/failure_reporter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace hsdsp {
namespace {

using qv::platform::MessageBoxAnswer;
using qv::platform::MessageBoxStyle;

// Holds copies of both texts, so a record stays readable after the pointers handed to the
// responder have gone.
struct Shown {
    std::string text;
    std::string caption;
    MessageBoxStyle style;
};

// Answers the boxes in place of the user and records what they showed.
class FailureReporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The responder is installed outside the fixture and captures this fixture's address, so
        // TearDown has to clear it; otherwise a later box would call into a destroyed object.
        qv::platform::setMessageBoxResponder(
            [this](const char* text, const char* caption, MessageBoxStyle style) {
                // Recorded before the queue is looked at, so a box that fails still counts in
                // shown.
                shown.push_back({text, caption, style});
                if (answers.empty())
                    return MessageBoxAnswer::failed;
                const MessageBoxAnswer answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    void TearDown() override { qv::platform::setMessageBoxResponder(nullptr); }

    std::string Report(const char* file = "socket.cpp") {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(cDEBUG(reporter, file, 12, "Fail", "", ""));
        return ::testing::internal::GetCapturedStdout();
    }

    FailureReporter reporter;
    std::deque<MessageBoxAnswer> answers;
    std::vector<Shown> shown;
};

TEST_F(FailureReporterTest, ShowsTheFailureInABox) {
    answers = {MessageBoxAnswer::yes};
    EXPECT_FALSE(cDEBUG(reporter, "lsockwin.cpp", 321, "FailT",
                        "Unsupported version of winsock.dll!\n", "!"));
    ASSERT_EQ(shown.size(), 1u);
    // The box separates its own lines with \r, while a \n in the caller's text passes through
    // unchanged. The last two arguments are joined with nothing between them, which puts the !
    // straight after the \n.
    EXPECT_EQ(shown[0].text,
              "  File:  lsockwin.cpp\r  Line:  321\r\r  Cause: FailT (Unsupported version of "
              "winsock.dll!\n!)\r\rContinue to report cDEBUG?");
    EXPECT_EQ(shown[0].caption, "System Failure!");
    EXPECT_EQ(shown[0].style, MessageBoxStyle::errorYesNoCancel);
}

TEST_F(FailureReporterTest, DropsALeadingDotBackslashAndReadsNullAsEmpty) {
    struct Case {
        const char* file;
        const char* shownFile;
    };
    // The match needs the exact pair of dot and backslash at the start: two dots or a forward
    // slash leave the name whole, and a lone dot is too short.
    const Case cases[] = {{".\\socket.cpp", "socket.cpp"},
                          {"..\\socket.cpp", "..\\socket.cpp"},
                          {"./socket.cpp", "./socket.cpp"},
                          {".", "."},
                          {nullptr, ""}};
    for (const Case& c : cases) {
        shown.clear();
        answers = {MessageBoxAnswer::yes};
        Report(c.file);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, std::string("  File:  ") + c.shownFile +
                                     "\r  Line:  12\r\r  Cause: Fail ()\r\rContinue to report "
                                     "cDEBUG?");
    }
    shown.clear();
    answers = {MessageBoxAnswer::yes};
    cDEBUG(reporter, "f", 1, nullptr, nullptr, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "  File:  f\r  Line:  1\r\r  Cause:  ()\r\rContinue to report cDEBUG?");
}

TEST_F(FailureReporterTest, YesGoesOnAndReportsAgain) {
    answers = {MessageBoxAnswer::yes, MessageBoxAnswer::yes};
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(shown.size(), 2u);
    // Yes leaves both flags as they were, so the second report opened a box again instead of
    // printing.
    EXPECT_FALSE(reporter.ReportsOff());
    EXPECT_FALSE(reporter.PrintMode());
}

TEST_F(FailureReporterTest, NoThenYesPrintsLaterReports) {
    // One report uses both answers: no to the first box opens a second one about the log, and yes
    // there turns print mode on.
    answers = {MessageBoxAnswer::no, MessageBoxAnswer::yes};
    EXPECT_EQ(Report(), "");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Report to c:\\tmp\\printff.log?");
    EXPECT_EQ(shown[1].caption, "cDEBUG()");
    EXPECT_EQ(shown[1].style, MessageBoxStyle::questionYesNo);
    EXPECT_TRUE(reporter.PrintMode());

    // In print mode no box opens, so the empty queue does no harm and shown stays at 2. The
    // printed form breaks its lines with \n, unlike the box, but drops the leading dot and
    // backslash in the same way.
    EXPECT_EQ(Report(".\\archive.cpp"),
              "\n"
              "  --------------------------- FAIL ---------------------------\n"
              "  File:  archive.cpp\n"
              "  line:  12\n"
              "\n"
              "  Cause: Fail ()\n"
              "  --------------------------- FAIL ---------------------------\n");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(FailureReporterTest, NoThenNoSwitchesReportsOff) {
    answers = {MessageBoxAnswer::no, MessageBoxAnswer::no};
    Report();
    EXPECT_TRUE(reporter.ReportsOff());
    // Nothing is printed and no box is opened: both recorded boxes come from the first report.
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(FailureReporterTest, ABoxThatCannotBeShownChangesNothing) {
    // The first report fails at its first box. The second is answered no and then fails at the log
    // question, which must leave both flags unset. The third is answered yes, so the boxes add up
    // to 1 + 2 + 1 = 4.
    answers = {};
    Report();
    answers = {MessageBoxAnswer::no};
    Report();
    EXPECT_FALSE(reporter.ReportsOff());
    EXPECT_FALSE(reporter.PrintMode());
    answers = {MessageBoxAnswer::yes};
    Report();
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(FailureReporterTest, CancelEndsTheProcessWithStatus20) {
    // The threadsafe style runs the test binary again for the child process, so the answer queued
    // inside the block and the exit stay in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            answers = {MessageBoxAnswer::cancel};
            cDEBUG(reporter, "socket.cpp", 12, "Fail", "", "");
        },
        ::testing::ExitedWithCode(20), "");
    // The parent's reporter is untouched.
    EXPECT_FALSE(reporter.ReportsOff());
}

TEST_F(FailureReporterTest, FailAndFailTReportThroughTheLibrary) {
    // These two functions take no reporter and use the library's own, which outlives this test.
    // Yes leaves its flags unchanged; a no would carry over to later tests in the same process.
    answers = {MessageBoxAnswer::yes, MessageBoxAnswer::yes};
    EXPECT_FALSE(Fail("lsocket.cpp", 77));
    EXPECT_FALSE(FailT("lsockwin.cpp", 88, "Unsupported version of winsock.dll!\n"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(
        shown[0].text,
        "  File:  lsocket.cpp\r  Line:  77\r\r  Cause: Fail ()\r\rContinue to report cDEBUG?");
    EXPECT_EQ(shown[1].text,
              "  File:  lsockwin.cpp\r  Line:  88\r\r  Cause: FailT (Unsupported version of "
              "winsock.dll!\n)\r\rContinue to report cDEBUG?");
    EXPECT_FALSE(LibraryFailureReporter().ReportsOff());
}

}  // namespace
}  // namespace hsdsp
