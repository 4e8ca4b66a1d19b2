#include "platform/library.h"

#include <windows.h>

#include <string>
#include <utility>

namespace qv::platform {
namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int wide =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide <= 0)
        return {};
    std::wstring out(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), wide);
    return out;
}

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

Library::~Library() {
    close();
}

Library Library::open(const std::string& path) {
    Library lib;
    std::wstring wide = widen(path);
    if (wide.empty()) {
        lib.error_ = "cannot load " + path + ": not a valid UTF-8 path";
        return lib;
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
        const std::string why = systemMessage(code);
        lib.error_ =
            "cannot load " + path + ": " + (why.empty() ? "error " + std::to_string(code) : why);
        return lib;
    }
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
