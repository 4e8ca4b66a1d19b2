// Text out of an MS-ABI host: standard output through WriteFile, formatted by msvcrt.
#pragma once

namespace qv::msabi {

// printf-style; lines longer than 2 KiB are cut.
void say(const char* format, ...);
// Writes the text as it is.
void writeOut(const char* text, unsigned long length);

}  // namespace qv::msabi
