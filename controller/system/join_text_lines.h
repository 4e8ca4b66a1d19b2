// Turning a multi-line text into one line of at most 255 characters.
#pragma once

#include "controller/system/format.h"

namespace hsdsp {

// Sets buffer to the lines of text (ended by CR, LF or CR LF) without their leading spaces,
// joined by single spaces; empty lines are skipped. Within a line "$$C" or "$$c" and the character
// after it are dropped, "$$" and any other character give that character, and "$$" or "$$C" at
// the very end ends the text. A line keeps at most 255 characters. Yields buffer's data.
char* JoinTextLines(const char* text, FormatBuffer buffer);

}  // namespace hsdsp
