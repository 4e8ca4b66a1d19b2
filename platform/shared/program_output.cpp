/*
 * Builds one shell command line from the program and its arguments, runs it through a pipe and
 * collects what it prints.
 */
#include "platform/program_output.h"

#include <cstdio>
#include <vector>

#include "platform/shared/program_pipe.h"

namespace qv::platform {

Result<std::string> programOutput(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::string command;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (const std::string& word : words) {
        // Quoted for the system's shell, in which these would still be read as its own.
        if (word.find_first_of("\"$`%") != std::string::npos)
            return Error<>{0, "a word holds a character the shell reads: " + word};
        // The quotes keep a word with spaces whole: tool and "my file" stay two words.
        command += (command.empty() ? "\"" : " \"") + word + "\"";
    }
    std::FILE* pipe = openProgramPipe(command);
    if (pipe == nullptr)
        return Error<>{0, "cannot start " + command};
    std::string output;
    char buffer[4096];
    // Read to the end before closing, since a child that fills the pipe would block while it is
    // being waited for.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    // A non-zero status discards the output and becomes the error's code.
    if (const int status = closeProgramPipe(pipe); status != 0)
        return Error<>{status, command + " ended with status " + std::to_string(status)};
    return output;
}

}  // namespace qv::platform
