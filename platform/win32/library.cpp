#include "platform/library.h"

#include <windows.h>

#include <string>

#include "platform/win32/win32_text.h"

namespace qv::platform {

using win32::systemMessage;
using win32::widen;

Result<Library> Library::open(const std::string& path) {
    std::wstring wide = widen(path);
    if (wide.empty()) {
        return Error<>{0, "cannot load " + path + ": not a valid UTF-8 path"};
    }
    // LoadLibrary wants backslashes; with forward slashes it may not treat the name as a path.
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    // A failed load reports through GetLastError, never through a dialog box.
    DWORD oldMode = 0;
    const bool modeSet =
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE module = LoadLibraryW(wide.c_str());
    const DWORD code = module ? 0 : GetLastError();
    if (modeSet)
        SetThreadErrorMode(oldMode, nullptr);
    if (!module) {
        return Error<>{static_cast<int>(code), "cannot load " + path + ": " + systemMessage(code)};
    }
    Library lib;
    lib.handle_ = module;
    return lib;
}

void* Library::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void Library::close() {
    if (handle_)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

const char* librarySuffix() {
    return ".dll";
}

}  // namespace qv::platform
