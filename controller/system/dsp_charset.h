// The controllers' own 8-bit character set and the conversion of texts between it and
// Windows-1252.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "controller/system/a_string.h"

namespace hsdsp {

using CharTable = std::array<unsigned char, 256>;

// Controller code to Windows-1252 code; 0 where Windows-1252 has no such character. Codes 0..127
// are ASCII; above, the characters of IBM code page 850 except where the controller has its own.
inline constexpr CharTable kDspToAnsi = [] {
    constexpr unsigned char kUpper[128] = {
        199, 252, 233, 226, 228, 224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197,  // 128
        201, 230, 198, 244, 246, 242, 251, 249, 255, 214, 220, 248, 163, 216, 0,   0,    // 144
        225, 237, 243, 250, 241, 209, 0,   0,   191, 174, 0,   189, 188, 161, 171, 187,  // 160
        145, 146, 0,   0,   0,   193, 194, 192, 169, 0,   0,   0,   0,   162, 165, 0,    // 176
        0,   0,   0,   0,   0,   0,   227, 195, 0,   0,   0,   0,   0,   0,   0,   0,    // 192
        0,   0,   202, 203, 200, 0,   205, 206, 207, 0,   0,   0,   0,   166, 204, 0,    // 208
        211, 223, 212, 210, 245, 213, 181, 0,   0,   218, 219, 217, 253, 221, 175, 180,  // 224
        0,   0,   132, 0,   182, 167, 0,   0,   176, 0,   133, 129, 130, 131, 128, 0,    // 240
    };
    CharTable table{};
    for (int c = 0; c < 128; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 0; c < 128; ++c)
        table[128 + c] = kUpper[c];
    return table;
}();

// Windows-1252 code to controller code; 0 where the controller set has no such character.
inline constexpr CharTable kAnsiToDsp = [] {
    CharTable table{};
    for (int c = 0; c < 256; ++c)
        if (kDspToAnsi[c] != 0)
            table[kDspToAnsi[c]] = static_cast<unsigned char>(c);
    return table;
}();

constexpr unsigned char DspCharToAnsi(unsigned char code) {
    return kDspToAnsi[code];
}

constexpr unsigned char AnsiCharToDsp(unsigned char code) {
    return kAnsiToDsp[code];
}

// The longest text read from a controller that the library keeps: readers keep this many
// characters of a longer text and skip the rest, so the stream stays in step.
inline constexpr std::size_t kDspTextLimit = 65535;

// A text converted from the controller set to Windows-1252, or back. Raw runs (opened by the
// bytes 01 01, closed by 01 02, to the end of the text when never closed) and their marks pass
// unchanged; every other byte becomes its table value, or a space where the table has none. The
// result has the input's length and shares the input's block when no byte changes; conversion
// ends at the first 0 byte, the rest becoming 0. A failed allocation gives the empty text.
AString DspTextToAnsi(const AString& text);
AString AnsiTextToDsp(const AString& text);

// Converts the first min(size, limit) bytes of a text as sent by a controller into a new
// Windows-1252 text; the caller skips what is left.
AString DspTextToAnsi(std::string_view controllerText, std::size_t limit = kDspTextLimit);

}  // namespace hsdsp
