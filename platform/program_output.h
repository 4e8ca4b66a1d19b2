// Running this program again as a child and reading what it prints: benchmarks time a first
// cook in a fresh process this way, so that nothing an earlier case touched is warm.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace qv::platform {

// Path of the running program's executable file.
Result<std::string> ownProgramPath();

// Runs program with arguments (none may hold " $ ` or %, which the shell would read), waits for it
// to end and returns everything it wrote to its standard output; an error when it cannot start or
// ends non-zero.
Result<std::string> programOutput(const std::string& program,
                                  const std::vector<std::string>& arguments);

}  // namespace qv::platform
