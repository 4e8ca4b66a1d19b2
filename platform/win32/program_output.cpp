#include "platform/program_output.h"

#include <stdio.h>
#include <windows.h>

#include <vector>

#include "platform/shared/program_pipe.h"
#include "platform/win32/win32_text.h"

namespace qv::platform {

Result<std::string> ownProgramPath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return Error<>{static_cast<int>(GetLastError()), "cannot find this program's path"};
        if (length < path.size())
            return win32::narrow(std::wstring(path.data(), length));
        path.resize(path.size() * 2);
    }
}

std::FILE* openProgramPipe(const std::string& command) {
    std::fflush(nullptr);
    // Text mode, so that lines end as they do on other systems. cmd.exe drops the first and last
    // quote of a line that starts with one.
    return _wpopen(win32::widen("\"" + command + "\"").c_str(), L"rt");
}

int closeProgramPipe(std::FILE* pipe) {
    return _pclose(pipe);
}

}  // namespace qv::platform
