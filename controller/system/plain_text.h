// Helpers on zero-terminated texts; a null text pointer always reads as "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hsdsp {

std::size_t StrLen(const char* text);
bool StrEqual(const char* a, const char* b);
// Copies at most n characters and a terminating 0 into buffer, which holds n + 1 bytes.
// A null buffer or a negative n leaves the buffer untouched.
void StrCopyMax(const char* source, std::int64_t n, char* buffer);
// Copies n bytes; the areas may overlap. Nothing for n <= 0 or a null pointer.
void MemMove(const void* source, std::int64_t n, void* destination);
// A heap copy of the text; null for a null text or when memory runs out.
std::unique_ptr<char[]> StrDup(const char* text);

}  // namespace hsdsp
