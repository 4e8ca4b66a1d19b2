// The readers of picture files take a path: the fuzz input goes to a file of this process's
// own in the temporary folder, written again for every run and removed at the end.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace qv::fuzz {

class InputFile {
  public:
    explicit InputFile(const char* target)
        : path_(std::filesystem::temp_directory_path() /
                (std::string("qv_fuzz_") + target + "_" + std::to_string(::getpid()))) {}
    ~InputFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's bytes; answers its path.
    std::string write(const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_.string();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace qv::fuzz
