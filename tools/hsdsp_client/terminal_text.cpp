/*
 * Escapes text one byte at a time, with no regard to multi-byte encodings.
 */
#include "tools/hsdsp_client/terminal_text.h"

namespace qv::hsdsp_client {

std::string terminalText(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, 0xE9 would be negative and count as below 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            safe += "\\\\";
        } else if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) {
            safe += "\\x";
            safe += kHex[byte >> 4];
            safe += kHex[byte & 0xF];
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace qv::hsdsp_client
