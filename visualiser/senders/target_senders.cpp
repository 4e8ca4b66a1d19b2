/*
 * Gives each of five programs a sender that passes its frames, with the current frame counter, to
 * a frames_ member built on that program's layout. The constructors write the source name into the
 * header held there, so this happens once and not for each frame. Four of the senders forward the
 * caller's points unchanged, while QVGlimpseSender first adds blanked points at both ends.
 */
#include "visualiser/senders/target_senders.h"

#include <utility>
#include <vector>

namespace qv {

// sourceName is moved into the base here, so its text must not be read from the parameter
// afterwards; writeSourceName() gets no name passed and has to run once the base is built.
QVGlimpseSender::QVGlimpseSender(std::string sourceName, SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)),
      frames_(kQVGlimpseLayout, std::move(environment)) {
    writeSourceName(frames_.header(), kQVGlimpseLayout.nameOffset, kQVGlimpseLayout.nameWidth);
}

void QVGlimpseSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                           std::uint8_t stream) {
    // Without a point there is no place to dwell at: the frame goes out empty.
    if (points.empty()) {
        frames_.send(points, rate, stream, frameCounter());
        return;
    }
    // Twenty points go in front and twenty behind, so 164 points from the caller become 204 on the
    // wire.
    constexpr std::size_t kDwell = 20;
    const PackedPoint& first = points.front();
    const PackedPoint& last = points.back();
    std::vector<PackedPoint> padded;
    padded.reserve(points.size() + 2 * kDwell);
    // The position is copied but the colours are zero, so the added points stay dark while they
    // hold the place where the frame starts; the block after the frame does the same at its last
    // point.
    padded.insert(padded.end(), kDwell, PackedPoint(first.x, first.y, 0, 0, 0));
    padded.insert(padded.end(), points.begin(), points.end());
    padded.insert(padded.end(), kDwell, PackedPoint(last.x, last.y, 0, 0, 0));
    frames_.send(padded, rate, stream, frameCounter());
}

LightConverseSender::LightConverseSender(std::string sourceName, SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)),
      frames_(kLightConverseLayout, std::move(environment)) {
    writeSourceName(frames_.header(), kLightConverseLayout.nameOffset,
                    kLightConverseLayout.nameWidth);
}

void LightConverseSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                               std::uint8_t stream) {
    // The counter is read at each send, so two streams sent without a nextFrame() between them
    // carry the same number.
    frames_.send(points, rate, stream, frameCounter());
}

DepenceSender::DepenceSender(std::string sourceName, SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)), frames_(kDepenceLayout, std::move(environment)) {
    writeSourceName(frames_.header(), kDepenceLayout.nameOffset, kDepenceLayout.nameWidth);
}

void DepenceSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                         std::uint8_t stream) {
    frames_.send(points, rate, stream, frameCounter());
}

CaptureSender::CaptureSender(std::string sourceName, SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)), frames_(kCaptureLayout, std::move(environment)) {
    writeSourceName(frames_.header(), kCaptureLayout.nameOffset, kCaptureLayout.nameWidth);
}

void CaptureSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                         std::uint8_t stream) {
    frames_.send(points, rate, stream, frameCounter());
}

WYSIWYGSender::WYSIWYGSender(std::string sourceName, SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)), frames_(kWYSIWYGLayout, std::move(environment)) {
    writeSourceName(frames_.header(), kWYSIWYGLayout.nameOffset, kWYSIWYGLayout.nameWidth);
}

void WYSIWYGSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                         std::uint8_t stream) {
    frames_.send(points, rate, stream, frameCounter());
}

}  // namespace qv
