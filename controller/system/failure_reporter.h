// Reports of internal failures that should never happen: a message box that lets the user go
// on, switch reports off, or end the process; or, once the user asked for it, a block of lines
// on the standard output.
#pragma once

#include <atomic>

namespace hsdsp {

// The reporter's two switches. Both start off and, once set, stay set.
class FailureReporter {
  public:
    constexpr FailureReporter() = default;
    FailureReporter(const FailureReporter&) = delete;
    FailureReporter& operator=(const FailureReporter&) = delete;

    bool ReportsOff() const { return reportsOff_.load(); }
    bool PrintMode() const { return printMode_.load(); }

  private:
    friend bool cDEBUG(FailureReporter& site, const char* file, int line, const char* cause,
                       const char* detail1, const char* detail2);

    std::atomic<bool> reportsOff_{false};
    std::atomic<bool> printMode_{false};
};

// The library's one reporter, used by Fail and FailT.
FailureReporter& LibraryFailureReporter();

// Reports a failure at file and line (a leading ".\" of the file is dropped; null texts read as
// ""). The box's answers: Yes goes on; No asks whether later reports are to be printed (Yes) or
// dropped (No); Cancel switches reports off and ends the process with status 20. Returns false.
bool cDEBUG(FailureReporter& site, const char* file, int line, const char* cause,
            const char* detail1, const char* detail2);

bool Fail(const char* file, int line);
bool FailT(const char* file, int line, const char* text);

}  // namespace hsdsp
