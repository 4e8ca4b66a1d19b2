// Texts a host keeps past the plug-in's call: copied onto the heap (never freed; the hosts
// are short programs).
#pragma once

#include <cstring>

namespace qv::msabi {

inline char* copyText(const char* text) {
    if (text == nullptr)
        text = "";
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

inline bool sameText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

}  // namespace qv::msabi
