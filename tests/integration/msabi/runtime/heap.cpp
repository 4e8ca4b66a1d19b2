// What the compiler expects of a C++ runtime, since these hosts link none: the global
// allocation functions on the process heap, the pure-virtual call handler and the marker
// that floating point is used.
#include <stddef.h>

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/win32_api.h"

void* operator new(size_t size) {
    void* memory = HeapAlloc(GetProcessHeap(), 0x8 /* zero the memory */, size ? size : 1);
    if (memory == nullptr) {
        qv::msabi::callLog().failure("out of memory (%zu bytes)", size);
        ExitProcess(3);
    }
    return memory;
}

void* operator new[](size_t size) {
    return operator new(size);
}

void operator delete(void* memory) noexcept {
    if (memory != nullptr)
        HeapFree(GetProcessHeap(), 0, memory);
}

void operator delete(void* memory, size_t) noexcept {
    operator delete(memory);
}
void operator delete[](void* memory) noexcept {
    operator delete(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    operator delete(memory);
}

extern "C" {

int _fltused = 0;

// A host object's pure virtual function: only an abstract base's table has one, so reaching it
// means a call through a table that is not the object's.
int _purecall() {
    qv::msabi::callLog().trap("a host object", "pure virtual function");
    return 0;
}
}
