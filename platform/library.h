// Loading a shared library at run time and finding its exported symbols.
#pragma once

#include <string>

namespace qv::platform {

class Library {
  public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    ~Library();

    // Loads the library at path (UTF-8). On failure isLoaded() is false and error() says why.
    static Library open(const std::string& path);

    bool isLoaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // Address of an exported C symbol, or null.
    void* symbol(const char* name) const;
    void close();

  private:
    void* handle_ = nullptr;
    std::string error_;
};

// File name suffix of loadable libraries on this system (".so", ".dll").
const char* librarySuffix();

}  // namespace qv::platform
