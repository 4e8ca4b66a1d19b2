// Virtual functions a host object adds after its published table: a plug-in whose table
// layout differs from the host's lands here instead of in some other function, and the call
// is reported. Placed last in the most derived host class.
#pragma once

#include "tests/integration/msabi/runtime/call_log.h"

#define QV_TRAP_SLOTS(object)                                                           \
    /* The host owns the object: a plug-in's delete through the table frees nothing. */ \
    static void operator delete(void*) {}                                               \
    virtual void* pastTable1() {                                                        \
        return ::qv::msabi::callLog().trap(object, "slot 1 past its table");            \
    }                                                                                   \
    virtual void* pastTable2() {                                                        \
        return ::qv::msabi::callLog().trap(object, "slot 2 past its table");            \
    }                                                                                   \
    virtual void* pastTable3() {                                                        \
        return ::qv::msabi::callLog().trap(object, "slot 3 past its table");            \
    }                                                                                   \
    virtual void* pastTable4() {                                                        \
        return ::qv::msabi::callLog().trap(object, "slot 4 past its table");            \
    }

// A function of the published table that these plug-ins must not call.
#define QV_UNSERVED(object, function) ::qv::msabi::unserved(object, function)

namespace qv::msabi {

struct Unserved {
    // Converts to whatever the function returns: zero, null or false.
    template <class T>
    operator T() const {
        return T{};
    }
};

inline Unserved unserved(const char* object, const char* function) {
    callLog().trap(object, function);
    return {};
}

}  // namespace qv::msabi
