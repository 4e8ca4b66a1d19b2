// The system's pipe from a child's standard output, which programOutput reads.
#pragma once

#include <cstdio>
#include <string>

namespace qv::platform {

// Starts command through the system's shell; null when it cannot.
std::FILE* openProgramPipe(const std::string& command);
// Waits for the child and returns its exit status, non-zero when it failed.
int closeProgramPipe(std::FILE* pipe);

}  // namespace qv::platform
