#include "picture_readers/common/input_file.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace qv::readers {

std::optional<InputFile> InputFile::open(std::string_view utf8Path, Reads reads) {
    try {
        // From UTF-8 to the platform's own path form (UTF-16 on Windows).
        const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || ec) {
            return std::nullopt;
        }
        std::ifstream stream;
        if (reads == Reads::direct) {
            // Before the open, where every standard library honours it.
            stream.rdbuf()->pubsetbuf(nullptr, 0);
        }
        stream.open(path, std::ios::binary);
        if (!stream.is_open()) {
            return std::nullopt;
        }
        stream.seekg(0, std::ios::end);
        const std::streamoff end = stream.tellg();
        stream.seekg(0, std::ios::beg);
        if (end < 0 || !stream) {
            return std::nullopt;
        }
        return InputFile(std::move(stream), static_cast<uint64_t>(end));
    } catch (...) {
        // A path that does not convert counts as one that cannot be opened.
        return std::nullopt;
    }
}

std::size_t InputFile::read(std::span<uint8_t> out) {
    if (out.empty() || !stream_) {
        return 0;
    }
    stream_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    const auto got = static_cast<std::size_t>(stream_.gcount());
    position_ += got;
    if (got < out.size()) {
        // A short read only means the end; keep the stream usable for later skips.
        stream_.clear();
    }
    return got;
}

bool InputFile::skip(uint64_t count) {
    if (count > remaining() || !stream_) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    stream_.seekg(static_cast<std::streamoff>(count), std::ios::cur);
    if (!stream_) {
        return false;
    }
    position_ += count;
    return true;
}

}  // namespace qv::readers
