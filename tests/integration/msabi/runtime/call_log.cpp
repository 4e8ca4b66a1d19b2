/*
 * Keeps the run's counts in one shared object and prints each fault, trap and failed check as it
 * is counted, so finish only has to sum up.
 */
#include "tests/integration/msabi/runtime/call_log.h"

#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

namespace {

// Its members start from constants, so it needs no constructor run at start-up; these hosts have
// no C runtime to run one.
CallLog theLog;

void sayFormatted(const char* prefix, const char* format, __builtin_va_list args) {
    char text[1024];
    _vsnprintf(text, sizeof text - 1, format, args);
    // _vsnprintf writes no terminator when the text is cut, so the last byte is set here; at most
    // 1023 characters are kept.
    text[sizeof text - 1] = 0;
    say("%s%s\n", prefix, text);
}

}  // namespace

CallLog& callLog() {
    return theLog;
}

void CallLog::call(const char*) {
    ++calls_;
}

int CallLog::fault(const char* what, unsigned long code) {
    ++faults_;
    say("FAULT: exception 0x%08lx in %s\n", code, what);
    // As a filter value, 1 makes guarded() run its __except block.
    return 1;
}

void* CallLog::trap(const char* object, const char* function) {
    ++traps_;
    say("TRAP: the plug-in called %s of %s\n", function, object);
    return nullptr;
}

void CallLog::failure(const char* format, ...) {
    ++failures_;
    __builtin_va_list args;
    __builtin_va_start(args, format);
    sayFormatted("FAILED: ", format, args);
    __builtin_va_end(args);
}

void CallLog::expect(bool ok, const char* format, ...) {
    if (ok)
        return;
    ++failures_;
    __builtin_va_list args;
    __builtin_va_start(args, format);
    sayFormatted("FAILED: ", format, args);
    __builtin_va_end(args);
}

int CallLog::finish(const char* host) const {
    say("%s: %d calls, %d faults, %d traps, %d failed checks\n", host, calls_, faults_, traps_,
        failures_);
    return faults_ == 0 && traps_ == 0 && failures_ == 0 ? 0 : 1;
}

}  // namespace qv::msabi
