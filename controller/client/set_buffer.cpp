/*
 * Cuts the text to the buffer but answers by the uncut text: "abc" with capacity 1 leaves "" and
 * gives true.
 */
#include "controller/client/set_buffer.h"

#include "controller/system/plain_text.h"

namespace hsdsp {

bool SetBuffer(const char* text, char* out, std::int32_t capacity) {
    if (out == nullptr || capacity < 1) {
        return false;
    }
    StrCopyMax(text, capacity - 1, out);
    return StrLen(text) > 0;
}

}  // namespace hsdsp
