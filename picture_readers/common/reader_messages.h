// Messages of the readers that more than one of them returns.
#pragma once

namespace qv::readers {

inline constexpr const char* kNoFileSpecified = "No file specified.";
inline constexpr const char* kCannotOpenFile = "Cannot open file (permissions / missing file?).";
// Not a reader's own message: a load that ran out of memory or failed unexpectedly.
inline constexpr const char* kOutOfMemory = "Out of memory.";
inline constexpr const char* kErrorReadingFile = "Error reading file.";

}  // namespace qv::readers
