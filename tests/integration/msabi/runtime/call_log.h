// What an MS-ABI host counts: calls into the plug-in, faults inside them, traps (a plug-in
// calling a host function it must not reach: a slot past a table, a reserved or an unserved
// function) and failed expectations. Any fault, trap or failure fails the run.
#pragma once

namespace qv::msabi {

class CallLog {
  public:
    void call(const char* what);
    // Returns the filter's answer: handle the exception here.
    int fault(const char* what, unsigned long code);
    void* trap(const char* object, const char* function);
    void failure(const char* format, ...);
    // A failure unless ok.
    void expect(bool ok, const char* format, ...);

    int calls() const { return calls_; }
    int faults() const { return faults_; }
    int traps() const { return traps_; }
    int failures() const { return failures_; }

    // The summary line; returns the process's exit code (0 only for a clean run).
    int finish(const char* host) const;

  private:
    int calls_ = 0;
    int faults_ = 0;
    int traps_ = 0;
    int failures_ = 0;
};

CallLog& callLog();

}  // namespace qv::msabi
