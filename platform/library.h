// Loading a shared library at run time and finding its exported symbols.
#pragma once

#include <string>

#include "platform/result.h"

namespace qv::platform {

class Library {
  public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    ~Library();

    // Loads the library at path (UTF-8); the error's code is the system's (GetLastError() on
    // Windows, 0 where dlerror() gives only a text).
    static Result<Library> open(const std::string& path);

    bool isLoaded() const { return handle_ != nullptr; }
    // Address of an exported C symbol, or null.
    void* symbol(const char* name) const;
    void close();

  private:
    void* handle_ = nullptr;
};

// File name suffix of loadable libraries on this system (".so", ".dll").
const char* librarySuffix();

}  // namespace qv::platform
