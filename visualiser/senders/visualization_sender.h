// Base of everything that sends frames to visualiser programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "visualiser/senders/packed_point.h"

namespace qv {

class VisualizationSender {
  public:
    explicit VisualizationSender(std::string sourceName);
    virtual ~VisualizationSender() = default;

    VisualizationSender(const VisualizationSender&) = delete;
    VisualizationSender& operator=(const VisualizationSender&) = delete;

    // Advances the frame counter that every datagram carries; 255 is followed by 0.
    virtual void nextFrame();
    // Sends one frame. rate is the frame's sample rate in thousands per second.
    virtual void send(std::span<const PackedPoint> points, std::uint8_t rate,
                      std::uint8_t stream) = 0;

    const std::string& sourceName() const { return sourceName_; }
    std::uint8_t frameCounter() const { return frameCounter_; }

  protected:
    // Writes at most width - 1 characters of the name; datagram must already be zeroed.
    void writeSourceName(std::span<std::uint8_t> datagram, std::size_t offset,
                         std::size_t width) const;

  private:
    std::string sourceName_;
    std::uint8_t frameCounter_ = 0;
};

}  // namespace qv
