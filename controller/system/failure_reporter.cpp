/*
 * Turns a failure report into a message box or a block of printed lines. The two switches of the
 * FailureReporter passed in decide which: reports off is tested first, then print mode, and the
 * box appears when neither is set. The answers to the box set those switches, so one answer can
 * govern later reports to the same reporter.
 */
#include "controller/system/failure_reporter.h"

#include <cstdio>
#include <cstdlib>

#include "controller/system/format.h"
#include "platform/message_box.h"

namespace hsdsp {
namespace {

using qv::platform::MessageBoxAnswer;
using qv::platform::MessageBoxStyle;
using qv::platform::showMessageBox;

constexpr int kCancelExitStatus = 20;

// Constant initialisation makes the reporter usable by code that runs before main, whatever order
// the static objects are built in.
constinit FailureReporter libraryReporter;

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

template <class... Args>
void Print(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    char line[kFormatBufferSize];
    FormatInto(format, line, args...);
    std::fputs(line, stdout);
}

}  // namespace

FailureReporter& LibraryFailureReporter() {
    return libraryReporter;
}

bool cDEBUG(FailureReporter& site, const char* file, int line, const char* cause,
            const char* detail1, const char* detail2) {
    if (site.reportsOff_)
        return false;
    file = OrEmpty(file);
    if (file[0] == '.' && file[1] == '\\')
        file += 2;
    cause = OrEmpty(cause);
    detail1 = OrEmpty(detail1);
    detail2 = OrEmpty(detail2);

    if (site.printMode_) {
        Print("\n");
        Print("  --------------------------- FAIL ---------------------------\n");
        Print("  File:  %s\n", file);
        Print("  line:  %d\n", line);
        Print("\n");
        Print("  Cause: %s (%s%s)\n", cause, detail1, detail2);
        Print("  --------------------------- FAIL ---------------------------\n");
        // Flushed at once, so the block is not left in the stream's buffer if the process dies
        // soon after.
        std::fflush(stdout);
        return false;
    }

    char text[kFormatBufferSize];
    FormatInto("  File:  %s\r  Line:  %d\r\r  Cause: %s (%s%s)\r\rContinue to report cDEBUG?", text,
               file, line, cause, detail1, detail2);
    switch (showMessageBox(text, "System Failure!", MessageBoxStyle::errorYesNoCancel)) {
        case MessageBoxAnswer::cancel:
            // std::exit runs exit handlers and static destructors; with the switch set first, a
            // failure they report here returns at once instead of opening another box.
            site.reportsOff_ = true;
            std::exit(kCancelExitStatus);
        case MessageBoxAnswer::no:
            switch (showMessageBox("Report to c:\\tmp\\printff.log?", "cDEBUG()",
                                   MessageBoxStyle::questionYesNo)) {
                case MessageBoxAnswer::yes:
                    site.printMode_ = true;
                    break;
                case MessageBoxAnswer::no:
                    site.reportsOff_ = true;
                    break;
                // Without a yes or no neither switch changes, so the next failure opens the box
                // again.
                default:
                    break;
            }
            return false;
        default:
            return false;
    }
}

bool Fail(const char* file, int line) {
    return cDEBUG(libraryReporter, file, line, "Fail", "", "");
}

bool FailT(const char* file, int line, const char* text) {
    return cDEBUG(libraryReporter, file, line, "FailT", text, "");
}

}  // namespace hsdsp
