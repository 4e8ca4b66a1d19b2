// The extension area of a picture file, read front to back through a small window of its own:
// chunk headers and short bodies come from memory, so a run of small chunks costs one read
// per window instead of one per chunk, and a long body is passed with one seek. Nothing is
// read beyond the area, so the file stands at the points once the area is used up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "picture_readers/common/input_file.h"

namespace qv::readers {

class ExtensionWindow {
  public:
    // A read after a seek costs about the same up to a page; larger windows only waste reads
    // when chunks are spread far apart.
    static constexpr std::size_t kWindowSize = 1024;

    // The area is the next length bytes of the file.
    ExtensionWindow(InputFile& file, uint64_t length) : file_(file), unread_(length) {}

    // Bytes of the area not yet taken or skipped.
    uint64_t remaining() const { return unread_ + (end_ - at_); }
    // Fills out with the next bytes of the area; false when the area or the file ends first.
    bool take(std::span<uint8_t> out);
    // Passes count bytes; false when the area or the file ends first.
    bool skip(uint64_t count);

  private:
    InputFile& file_;
    // Bytes of the area still in the file, after the window's.
    uint64_t unread_;
    std::array<uint8_t, kWindowSize> window_{};
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

}  // namespace qv::readers
