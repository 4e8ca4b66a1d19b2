/*
 * Finds the running program's path and runs shell commands whose output is read through a pipe.
 */
#include "platform/program_output.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "platform/shared/program_pipe.h"

namespace qv::platform {

Result<std::string> ownProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts silently, so a length that fills the buffer counts as failure. It also writes
    // no terminator, hence the explicit length below.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return Error<>{0, "cannot read /proc/self/exe"};
    return std::string(path, static_cast<std::size_t>(length));
}

std::FILE* openProgramPipe(const std::string& command) {
    std::fflush(nullptr);  // or the child would print this process's buffered output again
    return popen(command.c_str(), "r");
}

int closeProgramPipe(std::FILE* pipe) {
    const int status = pclose(pipe);
    if (status == -1)
        return -1;
    // A command ended by a signal gives 128 plus its number, as shells do: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace qv::platform
