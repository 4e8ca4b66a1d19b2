/*
 * Collects one line in a heap buffer and writes it with a single call when the object is
 * destroyed. The value methods return the object, so values can be chained onto the opening text.
 * They all add through append, which keeps the line within its capacity.
 */
#include "tests/integration/msabi/runtime/dump_line.h"

#include <cstring>

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace qv::msabi {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

DumpLine::DumpLine(const char* format, ...) : line_(new char[kCapacity]) {
    append("dump> ", 6);
    __builtin_va_list args;
    __builtin_va_start(args, format);
    const int n = _vsnprintf(line_ + length_, 1024, format, args);
    __builtin_va_end(args);
    length_ += n < 0 ? 0 : (n > 1024 ? 1024 : n);
}

DumpLine::~DumpLine() {
    // append stops at kCapacity - 1 bytes, so the line end still fits in a full line.
    line_[length_++] = '\n';
    writeOut(line_, static_cast<unsigned long>(length_));
    delete[] line_;
}

DumpLine& DumpLine::text(const char* text) {
    append(" ", 1);
    append(text, static_cast<int>(strlen(text)));
    return *this;
}

DumpLine& DumpLine::number(long long value) {
    char digits[24];
    const int n = _snprintf(digits, sizeof digits, "%lld", value);
    append(" ", 1);
    append(digits, n);
    return *this;
}

DumpLine& DumpLine::bits(float value) {
    uint32_t word;
    memcpy(&word, &value, sizeof word);
    char digits[9] = {' '};
    // The highest four bits come first: 1.0f has the bits 0x3f800000 and gives a blank and
    // 3f800000, nine characters with no terminator.
    for (int i = 0; i < 8; ++i)
        digits[1 + i] = kDigits[(word >> (28 - 4 * i)) & 0xF];
    append(digits, 9);
    return *this;
}

DumpLine& DumpLine::bytes(const uint8_t* data, int length) {
    for (int i = 0; i < length; ++i) {
        const char pair[2] = {kDigits[data[i] >> 4], kDigits[data[i] & 0xF]};
        append(pair, 2);
    }
    return *this;
}

void DumpLine::append(const char* text, int length) {
    // The last byte stays free for the line's end.
    if (length_ + length >= kCapacity) {
        callLog().failure("a dump line longer than %d bytes", kCapacity);
        // With 131070 bytes held, one byte of a longer text is still copied and the rest dropped;
        // a full line takes none.
        length = length_ < kCapacity - 1 ? kCapacity - 1 - length_ : 0;
    }
    memcpy(line_ + length_, text, static_cast<size_t>(length));
    length_ += length;
}

}  // namespace qv::msabi
