// Text from a controller made safe for a terminal: a name or message could carry escape
// sequences that would recolour, move or retitle the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace qv::hsdsp_client {

// The text with every C0 and C1 control byte (0x00-0x1F, 0x7F-0x9F) written as \xNN and each
// backslash doubled, so the escapes cannot be confused with the text; other bytes unchanged.
std::string terminalText(std::string_view text);

}  // namespace qv::hsdsp_client
