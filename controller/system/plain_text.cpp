/*
 * Measures, compares and copies texts, reading null as "" through OrEmpty, so StrEqual finds null
 * and "" equal. StrDup instead keeps null as null.
 */
#include "controller/system/plain_text.h"

#include <cstring>
#include <new>

namespace hsdsp {

namespace {

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

std::size_t StrLen(const char* text) {
    return std::strlen(OrEmpty(text));
}

bool StrEqual(const char* a, const char* b) {
    return std::strcmp(OrEmpty(a), OrEmpty(b)) == 0;
}

void StrCopyMax(const char* source, std::int64_t n, char* buffer) {
    if (buffer == nullptr || n < 0) {
        return;
    }
    const char* text = OrEmpty(source);
    std::int64_t i = 0;
    // With n = 3, "hello" becomes "hel" and its 0 lands in buffer[3], hence the n + 1 bytes; "hi"
    // ends at buffer[2].
    for (; i < n && text[i] != 0; ++i) {
        buffer[i] = text[i];
    }
    buffer[i] = 0;
}

void MemMove(const void* source, std::int64_t n, void* destination) {
    // A negative n must stop here, since the cast would turn it into a huge size.
    if (n <= 0 || source == nullptr || destination == nullptr) {
        return;
    }
    std::memmove(destination, source, static_cast<std::size_t>(n));
}

std::unique_ptr<char[]> StrDup(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    try {
        auto copy = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(copy.get(), text, size);
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace hsdsp
