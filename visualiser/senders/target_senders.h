// The five visualiser programs' senders; they differ only in their datagram layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "visualiser/senders/datagram_frame_sender.h"
#include "visualiser/senders/sender_environment.h"
#include "visualiser/senders/visualization_sender.h"

namespace qv {

class QVGlimpseSender final : public VisualizationSender {
  public:
    explicit QVGlimpseSender(std::string sourceName, SenderEnvironment environment = {});
    // Dwells 20 blanked points at the first and at the last point around the frame.
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

  private:
    DatagramFrameSender frames_;
};

class LightConverseSender final : public VisualizationSender {
  public:
    explicit LightConverseSender(std::string sourceName, SenderEnvironment environment = {});
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

  private:
    DatagramFrameSender frames_;
};

class DepenceSender final : public VisualizationSender {
  public:
    explicit DepenceSender(std::string sourceName, SenderEnvironment environment = {});
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

  private:
    DatagramFrameSender frames_;
};

class CaptureSender final : public VisualizationSender {
  public:
    explicit CaptureSender(std::string sourceName, SenderEnvironment environment = {});
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

  private:
    DatagramFrameSender frames_;
};

class WYSIWYGSender final : public VisualizationSender {
  public:
    explicit WYSIWYGSender(std::string sourceName, SenderEnvironment environment = {});
    void send(std::span<const PackedPoint> points, std::uint8_t rate, std::uint8_t stream) override;

  private:
    DatagramFrameSender frames_;
};

}  // namespace qv
