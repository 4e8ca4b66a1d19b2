// A file opened for binary reading by its UTF-8 path, with the size known up front so that
// skips past the end are caught.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>

namespace qv::readers {

class InputFile {
  public:
    // buffered: small reads come from the stream's own buffer. direct: every read goes to the
    // system as asked, so a reader that keeps its own window does not pull a whole stream
    // buffer after each seek.
    enum class Reads { buffered, direct };

    // Empty when the path does not name a regular file or the file cannot be opened.
    // A FIFO or a device is refused before opening, so a load never blocks on one.
    static std::optional<InputFile> open(std::string_view utf8Path, Reads reads = Reads::buffered);

    // Reads up to out.size() bytes; returns how many arrived (fewer only at the end).
    std::size_t read(std::span<uint8_t> out);
    // Moves forward by count bytes; false when that would pass the end of the file.
    bool skip(uint64_t count);

    uint64_t size() const { return size_; }
    uint64_t position() const { return position_; }
    uint64_t remaining() const { return size_ - std::min(position_, size_); }

  private:
    explicit InputFile(std::ifstream stream, uint64_t size)
        : stream_(std::move(stream)), size_(size) {}

    std::ifstream stream_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

}  // namespace qv::readers
