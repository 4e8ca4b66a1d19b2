// Hands a text to a caller's character buffer.
#pragma once

#include <cstdint>

namespace hsdsp {

// Copies at most capacity - 1 characters of text and a terminating 0 into out; true when the
// text is not empty. False, writing nothing, for a null out or a capacity below 1.
bool SetBuffer(const char* text, char* out, std::int32_t capacity);

}  // namespace hsdsp
