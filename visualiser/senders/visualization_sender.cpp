/*
 * Keeps the name and frame counter shared by derived senders, and copies the name into their
 * datagrams.
 */
#include "visualiser/senders/visualization_sender.h"

#include <algorithm>
#include <utility>

namespace qv {

VisualizationSender::VisualizationSender(std::string sourceName)
    : sourceName_(std::move(sourceName)) {}

void VisualizationSender::nextFrame() {
    ++frameCounter_;
}

void VisualizationSender::writeSourceName(std::span<std::uint8_t> datagram, std::size_t offset,
                                          std::size_t width) const {
    // With zero width, width - 1 below would wrap to a huge value.
    if (width == 0 || offset >= datagram.size())
        return;
    // Given room, width 8 cuts a ten-character name to 7, leaving a zero byte after it.
    const std::size_t count = std::min({width - 1, sourceName_.size(), datagram.size() - offset});
    std::copy_n(sourceName_.begin(), count, datagram.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace qv
