/*
 * Both calls use up the buffered bytes from at_ to end_ first and only then turn to the file.
 * unread_ drops by what is fetched or passed in the file, which keeps remaining() right and stops
 * every access at the end of the area.
 */
#include "picture_readers/showread/extension_window.h"

#include <algorithm>
#include <cstring>

namespace qv::readers {

bool ExtensionWindow::take(std::span<uint8_t> out) {
    if (out.size() > remaining()) {
        return false;
    }
    // With 3 bytes buffered and 8 wanted, 3 are copied here and 5 come from the refilled window,
    // leaving at_ at 5.
    const std::size_t buffered = std::min(out.size(), end_ - at_);
    std::memcpy(out.data(), window_.data() + at_, buffered);
    at_ += buffered;
    std::span<uint8_t> rest = out.subspan(buffered);
    if (rest.empty()) {
        return true;
    }
    // The window is used up here.
    if (rest.size() >= window_.size()) {
        // A long piece (the colours) goes straight to its place.
        unread_ -= rest.size();
        return file_.read(rest) == rest.size();
    }
    // Capping the refill at unread_ keeps the window from swallowing point data behind the area.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<uint64_t>(window_.size(), unread_));
    const std::size_t got = file_.read(std::span(window_.data(), wanted));
    unread_ -= got;
    at_ = 0;
    end_ = got;
    if (got < rest.size()) {
        return false;
    }
    std::memcpy(rest.data(), window_.data(), rest.size());
    at_ = rest.size();
    return true;
}

bool ExtensionWindow::skip(uint64_t count) {
    if (count > remaining()) {
        return false;
    }
    const std::size_t buffered = end_ - at_;
    if (count <= buffered) {
        at_ += static_cast<std::size_t>(count);
        return true;
    }
    // The buffered bytes count towards the skip: with 100 buffered, skipping 5000 moves the file
    // by 4900.
    at_ = end_ = 0;
    const uint64_t inFile = count - buffered;
    unread_ -= inFile;
    return file_.skip(inFile);
}

}  // namespace qv::readers
