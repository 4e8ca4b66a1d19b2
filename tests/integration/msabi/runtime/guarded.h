// Every call into a plug-in goes through guarded(): structured exception handling turns a
// fault inside the library (an access violation, an illegal instruction, a stack overflow)
// into a counted fault, and the host goes on with its next call.
#pragma once

#include "tests/integration/msabi/runtime/call_log.h"

namespace qv::msabi {

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wlanguage-extension-token"
template <class Call>
bool guarded(const char* what, const Call& call) {
    callLog().call(what);
    __try {
        call();
        return true;
    } __except (callLog().fault(what, _exception_code())) {
        return false;
    }
}
#pragma clang diagnostic pop

}  // namespace qv::msabi
