/*
 * Formats text on the stack and passes it straight to WriteFile, with nothing held back in
 * between.
 */
#include "tests/integration/msabi/runtime/console.h"

#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

void say(const char* format, ...) {
    char text[2048];
    __builtin_va_list args;
    __builtin_va_start(args, format);
    int length = _vsnprintf(text, sizeof text, format, args);
    __builtin_va_end(args);
    // msvcrt's _vsnprintf returns a negative number when the text does not fit; the buffer is full
    // then, so all 2048 bytes go out.
    if (length < 0 || length > static_cast<int>(sizeof text))
        length = static_cast<int>(sizeof text);
    writeOut(text, static_cast<unsigned long>(length));
}

void writeOut(const char* text, unsigned long length) {
    unsigned long written = 0;
    WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, length, &written, nullptr);
}

}  // namespace qv::msabi
