// Text conversions at the Win32 boundary: the project speaks UTF-8, Win32 wide calls UTF-16.
#pragma once

#include <string>

namespace qv::platform::win32 {

// UTF-8 to UTF-16; empty when the input is empty or not valid UTF-8.
std::wstring widen(const std::string& utf8);
// UTF-16 to UTF-8; invalid sequences become U+FFFD.
std::string narrow(const std::wstring& utf16);
// The system's text for an error code (GetLastError, WSAGetLastError), or "error N".
std::string systemMessage(unsigned long code);

}  // namespace qv::platform::win32
