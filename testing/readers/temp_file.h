// Files in a per-test temporary folder of its own, removed again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qv::readers::testing {

class TempFolder {
  public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A random part keeps runs of the same test at the same time (several build folders
        // on one machine) out of each other's files.
        std::string name = std::string("qv_readers_") + info->test_suite_name() + "_" +
                           info->name() + "_" + std::to_string(std::random_device{}());
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes bytes to a file of the folder and returns its path as UTF-8 text.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path file =
            path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        return utf8(file);
    }

    static std::string utf8(const std::filesystem::path& p) {
        const std::u8string text = p.u8string();
        return std::string(text.begin(), text.end());
    }

  private:
    std::filesystem::path path_;
};

}  // namespace qv::readers::testing
