#include "platform/program_output.h"

#include <cstdio>

#include "platform/shared/program_pipe.h"

namespace qv::platform {

Result<std::string> programOutput(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::string command = "\"" + program + "\"";
    for (const std::string& argument : arguments) {
        if (argument.find('"') != std::string::npos)
            return Error<>{0, "an argument holds a double quote: " + argument};
        command += " \"" + argument + "\"";
    }
    std::FILE* pipe = openProgramPipe(command);
    if (pipe == nullptr)
        return Error<>{0, "cannot start " + command};
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    if (const int status = closeProgramPipe(pipe); status != 0)
        return Error<>{status, command + " ended with status " + std::to_string(status)};
    return output;
}

}  // namespace qv::platform
