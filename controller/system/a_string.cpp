/*
 * Builds, compares and cuts texts made of a shared block and a length, where length 0 means the
 * empty text whatever the block. Set, Mid and Concat get room from AllocBuffer, fill it while the
 * new text is its sole holder, and then hand that text over. Where the result equals an existing
 * text, Mid and Concat return a copy of it and build nothing. Readers go through GetText, which
 * answers a literal for the empty text.
 */
#include "controller/system/a_string.h"

#include <cstring>
#include <utility>

#include "controller/system/plain_text.h"

namespace hsdsp {

AString::AString(const char* text) {
    Set(text);
}

AString::AString(AString&& other) noexcept
    : data_(std::move(other.data_)), length_(std::exchange(other.length_, 0)) {}

AString& AString::operator=(AString&& other) noexcept {
    if (&other != this) {
        data_.Take(other.data_);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

void AString::Set(const char* text) {
    // Built aside first: text may point into this text's own block.
    AString built;
    const std::size_t length = StrLen(text);
    // A text that is too long, or a failed allocation, leaves built empty, so the old text is
    // replaced by the empty one and not kept.
    if (length > 0 && length < static_cast<std::size_t>(kMaxBlockBytes)) {
        char* buffer = built.AllocBuffer(static_cast<std::int64_t>(length));
        if (buffer != nullptr) {
            std::memcpy(buffer, text, length);
        }
    }
    *this = std::move(built);
}

char* AString::AllocBuffer(std::int64_t n) {
    // Cleared first, so that a failure below leaves the empty text and not an old length over a
    // missing block.
    length_ = 0;
    // n + 1 cannot overflow here: n is at most the largest block size.
    char* buffer = (n > 0 && n < kMaxBlockBytes) ? data_.Alloc(n + 1) : nullptr;
    if (buffer == nullptr) {
        data_.Reset();
        return nullptr;
    }
    length_ = static_cast<std::int32_t>(n);
    return buffer;
}

const char* AString::GetText() const {
    return length_ > 0 ? data_.GetData() : "";
}

bool AString::IsSame(const char* text) const {
    return StrEqual(GetText(), text);
}

bool AString::operator==(const char* text) const {
    if (text == nullptr) {
        return length_ == 0;
    }
    return IsSame(text);
}

bool AString::operator==(const AString& other) const {
    // Lengths are compared first, so memcmp stays inside both blocks.
    return length_ == other.length_ &&
           std::memcmp(GetText(), other.GetText(), static_cast<std::size_t>(length_)) == 0;
}

std::int32_t AString::Find(const char* pattern, std::int32_t start) const {
    // A start below 1 means the beginning. From 1 on it must lie inside the text, or text + start
    // would point past the characters.
    if (pattern == nullptr || *pattern == 0 || (start >= 1 && start >= length_)) {
        return -1;
    }
    if (start < 1) {
        start = 0;
    }
    const char* text = GetText();
    const char* found = std::strstr(text + start, pattern);
    // Counted from the beginning of the text, not from start: "b" in "abcab" from 2 is found at 4.
    return found != nullptr ? static_cast<std::int32_t>(found - text) : -1;
}

AString AString::Mid(std::int32_t start, std::int32_t end) const {
    if (start >= length_) {
        return {};
    }
    if (start <= 0 && end >= length_) {
        return *this;
    }
    if (start < 0) {
        start = 0;
    }
    // Tested after start is raised to 0, so an end at or below 0 gives the empty text. For
    // "abcdef", (-2, 3) gives "abc" and (4, 99) gives "ef".
    if (start >= end) {
        return {};
    }
    if (end > length_) {
        end = length_;
    }
    AString part;
    char* buffer = part.AllocBuffer(end - start);
    if (buffer != nullptr) {
        std::memcpy(buffer, GetText() + start, static_cast<std::size_t>(end - start));
    }
    return part;
}

AString AString::Concat(const AString& a, const AString& b) {
    if (a.length_ == 0) {
        return b;
    }
    if (b.length_ == 0) {
        return a;
    }
    AString joined;
    // Added in 64 bits, since two 32-bit lengths could overflow. AllocBuffer then refuses a sum
    // that is too large.
    char* buffer = joined.AllocBuffer(std::int64_t{a.length_} + b.length_);
    if (buffer != nullptr) {
        std::memcpy(buffer, a.GetText(), static_cast<std::size_t>(a.length_));
        std::memcpy(buffer + a.length_, b.GetText(), static_cast<std::size_t>(b.length_));
    }
    return joined;
}

AString& AString::operator+=(const AString& other) {
    *this = Concat(*this, other);
    return *this;
}

}  // namespace hsdsp
