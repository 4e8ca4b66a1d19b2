// The framework's text: characters in a shared byte block that is never written once shared,
// so copies cost one count and no characters.
#pragma once

#include <cstdint>

#include "controller/system/defines/a_mem.h"

namespace hsdsp {

class AString {
  public:
    AString() = default;
    // A null or empty text, or one that cannot be allocated, gives the empty text.
    // Implicit, so that a zero-terminated text passes where a text is taken.
    AString(const char* text);
    AString(const AString&) = default;
    AString& operator=(const AString&) = default;
    AString(AString&& other) noexcept;
    AString& operator=(AString&& other) noexcept;
    ~AString() = default;

    void Set(const char* text);
    // Gives a new unshared block of n + 1 zero bytes for the caller to fill before the text is
    // shared, the text's length becoming n; for n <= 0 or a size no block can hold, the empty
    // text and null.
    char* AllocBuffer(std::int64_t n);

    const char* GetText() const;
    std::int32_t GetLength() const { return length_; }

    bool IsSame(const char* text) const;
    // A null text equals only the empty text.
    bool operator==(const char* text) const;
    bool operator==(const AString& other) const;

    // Index of the first occurrence of pattern at or after start, or -1.
    std::int32_t Find(const char* pattern, std::int32_t start) const;
    // Characters from start up to but not including end.
    AString Mid(std::int32_t start, std::int32_t end) const;
    static AString Concat(const AString& a, const AString& b);
    AString& operator+=(const AString& other);

  private:
    AMemB data_;
    std::int32_t length_ = 0;
};

}  // namespace hsdsp
