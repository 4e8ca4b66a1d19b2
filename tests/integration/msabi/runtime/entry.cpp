// The process entry of an MS-ABI host (there is no C runtime to call main): splits the
// command line and ends the process with the host's exit code.
#include <cstring>

#include "tests/integration/msabi/runtime/host_main.h"
#include "tests/integration/msabi/runtime/stray_call_handler.h"
#include "tests/integration/msabi/runtime/win32_api.h"

namespace {

constexpr int kMaxArgs = 32;

// Arguments are separated by spaces; double quotes group, as Windows quotes paths.
int splitCommandLine(char* line, char** argv) {
    int argc = 0;
    char* p = line;
    while (*p && argc < kMaxArgs) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* out = p;
        argv[argc++] = out;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"')
                quoted = !quoted;
            else
                *out++ = *p;
            ++p;
        }
        if (*p)
            ++p;
        *out = 0;
    }
    return argc;
}

}  // namespace

extern "C" void hostEntry() {
    qv::msabi::installStrayCallHandler();
    const char* line = GetCommandLineA();
    char* copy = new char[strlen(line) + 1];
    memcpy(copy, line, strlen(line) + 1);
    char* argv[kMaxArgs] = {};
    const int argc = splitCommandLine(copy, argv);
    ExitProcess(static_cast<unsigned int>(qv::msabi::hostMain(argc, argv)));
}
