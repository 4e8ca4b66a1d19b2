#include "visualiser/senders/combined_visualization_sender.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "visualiser/senders/layout_sender.h"
#include "visualiser/senders/visualiser_targets.h"

namespace qv {

namespace {

// One sender of each target's own class, under the target's id.
template <std::size_t... Row>
std::map<TargetId, std::shared_ptr<VisualizationSender>> makeTargets(
    const std::string& sourceName, const SenderEnvironment& environment,
    std::index_sequence<Row...>) {
    std::map<TargetId, std::shared_ptr<VisualizationSender>> targets;
    (targets.emplace(
         kVisualiserTargets[Row].id,
         std::make_shared<LayoutSender<*kVisualiserTargets[Row].layout>>(sourceName, environment)),
     ...);
    return targets;
}

std::int16_t packPosition(float v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

float positivePart(float v) {
    return v > 0.0f ? v : 0.0f;
}

std::uint8_t packColor(float v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

CombinedVisualizationSender::CombinedVisualizationSender(std::string sourceName,
                                                         SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)),
      targets_(makeTargets(this->sourceName(), environment,
                           std::make_index_sequence<std::size(kVisualiserTargets)>())) {
    for (const auto& [id, target] : targets_)
        enabled_[id] = false;
}

void CombinedVisualizationSender::nextFrame() {
    for (const auto& [id, target] : targets_) {
        if (isEnabled(id))
            target->nextFrame();
    }
}

void CombinedVisualizationSender::send(std::span<const PackedPoint> points, std::uint8_t rate,
                                       std::uint8_t stream) {
    for (const auto& [id, target] : targets_) {
        if (isEnabled(id))
            target->send(points, rate, stream);
    }
}

void CombinedVisualizationSender::setEnabled(TargetId id, bool on) {
    if (targets_.contains(id))
        enabled_[id] = on;
}

bool CombinedVisualizationSender::isEnabled(TargetId id) const {
    const auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

void CombinedVisualizationSender::visualize(const SampleFrame& frame, std::uint64_t stream,
                                            double colorDelayMs) {
    const ChannelFormat& format = frame.format();
    if (format.size() < 5 || format[0].group() != "XY" || format[2].group() != "RGB") {
        // toString may report the format first; keep that line apart from this one.
        const std::string text = format.toString();
        std::cerr << "Unable to visualize frame of format " << text << std::endl;
        return;
    }
    const std::int32_t yellow = format.indexOf("Y", "");
    const std::int32_t cyan = format.indexOf("C", "");

    SampleFrame delayed(xyRgbFormat(), 48000);
    frame.withColorDelay(colorDelayMs, delayed);
    const std::uint64_t n = delayed.sampleCount();
    if (n == 0)
        return;

    const auto& ch = delayed.channels();
    std::vector<PackedPoint> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        float red = positivePart(ch[2][i]);
        float green = positivePart(ch[3][i]);
        float blue = positivePart(ch[4][i]);
        if (yellow >= 0) {
            red += ch[static_cast<std::size_t>(yellow)][i];
            green += ch[static_cast<std::size_t>(yellow)][i];
        }
        if (cyan >= 0) {
            green += ch[static_cast<std::size_t>(cyan)][i];
            blue += ch[static_cast<std::size_t>(cyan)][i];
        }
        if (yellow >= 0 || cyan >= 0) {
            const float sum = (green + red) + blue;
            if (sum > 1.0f) {
                red /= sum;
                green /= sum;
                blue /= sum;
            }
        }
        points.emplace_back(packPosition(ch[0][i]), packPosition(ch[1][i]), packColor(red),
                            packColor(green), packColor(blue));
    }

    if (stream >= kSentStreams)
        return;
    const auto rate = static_cast<std::uint8_t>(frame.sampleRate() / 1000);
    send(points, rate, static_cast<std::uint8_t>(stream));
}

}  // namespace qv
