/*
 * Keeps the process running after a jump to an address that cannot be executed: the jump is
 * counted in the call log, then the thread's registers are edited as if the called function had
 * returned 0. Other exceptions pass on to the usual search for a handler, such as the __except in
 * guarded().
 */
#include "tests/integration/msabi/runtime/stray_call_handler.h"

#include <stdint.h>

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

namespace {

// Offsets in the x64 EXCEPTION_RECORD and CONTEXT.
constexpr size_t kRecordCode = 0x00;
constexpr size_t kRecordInfo0 = 0x20;
constexpr size_t kContextRsp = 0x98;
constexpr size_t kContextRip = 0xF8;
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uintptr_t kExecuteAccess = 8;
constexpr size_t kContextRax = 0x78;
constexpr long kContinueSearch = 0;
constexpr long kContinueExecution = -1;

// Gives a reference into the structure itself, so writing to a context field changes the register
// the thread resumes with.
template <class T>
T& field(void* base, size_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

long __stdcall strayCall(void** pointers) {
    void* record = pointers[0];
    void* context = pointers[1];
    if (field<uint32_t>(record, kRecordCode) == kAccessViolation &&
        field<uintptr_t>(record, kRecordInfo0) == kExecuteAccess) {
        // rip is the bad target and [rsp] the return address of the call that went there.
        uint64_t& rip = field<uint64_t>(context, kContextRip);
        uint64_t& rsp = field<uint64_t>(context, kContextRsp);
        callLog().fault("a call through a broken table", kAccessViolation);
        say("       (a call to address 0x%llx, returning 0 to 0x%llx)\n", rip,
            *reinterpret_cast<uint64_t*>(rsp));
        // Does what a ret would: with 0x7000 stored at rsp 0x1000, the thread resumes at 0x7000
        // with rsp 0x1008. The message needs the old rip, so it is printed first.
        rip = *reinterpret_cast<uint64_t*>(rsp);
        rsp += 8;
        field<uint64_t>(context, kContextRax) = 0;
        return kContinueExecution;
    }
    return kContinueSearch;
}

}  // namespace

void installStrayCallHandler() {
    // The 1 puts this handler at the front of the vectored ones, which run before any __except
    // filter.
    AddVectoredExceptionHandler(1, strayCall);
}

}  // namespace qv::msabi
