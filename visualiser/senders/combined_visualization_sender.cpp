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

// The channels a point is made of, held as plain pointers so that writing the points cannot
// make the compiler load them again; yellow and cyan are null when the frame has none.
struct SampleChannels {
    const float* x;
    const float* y;
    const float* r;
    const float* g;
    const float* b;
    const float* yellow;
    const float* cyan;
};

// One point per sample; Mixes: the frame has yellow or cyan to mix into the colours.
template <bool Mixes>
void packSamples(const SampleChannels& in, std::span<PackedPoint> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        float red = positivePart(in.r[i]);
        float green = positivePart(in.g[i]);
        float blue = positivePart(in.b[i]);
        if constexpr (Mixes) {
            if (in.yellow != nullptr) {
                red += in.yellow[i];
                green += in.yellow[i];
            }
            if (in.cyan != nullptr) {
                green += in.cyan[i];
                blue += in.cyan[i];
            }
            const float sum = (green + red) + blue;
            if (sum > 1.0f) {
                red /= sum;
                green /= sum;
                blue /= sum;
            }
        }
        points[i] = PackedPoint(packPosition(in.x[i]), packPosition(in.y[i]), packColor(red),
                                packColor(green), packColor(blue));
    }
}

}  // namespace

CombinedVisualizationSender::CombinedVisualizationSender(std::string sourceName,
                                                         SenderEnvironment environment)
    : VisualizationSender(std::move(sourceName)),
      targets_(makeTargets(this->sourceName(), environment,
                           std::make_index_sequence<std::size(kVisualiserTargets)>())),
      delayed_(xyRgbFormat(), 48000) {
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

    // The copy keeps the rate of 48000 it was made with.
    frame.withColorDelay(colorDelayMs, delayed_);
    const std::uint64_t n = delayed_.sampleCount();
    if (n == 0)
        return;

    const auto& ch = delayed_.channels();
    const auto samples = [&](std::int32_t index) {
        return index >= 0 ? ch[static_cast<std::size_t>(index)].data() : nullptr;
    };
    const SampleChannels channels{ch[0].data(), ch[1].data(),    ch[2].data(), ch[3].data(),
                                  ch[4].data(), samples(yellow), samples(cyan)};
    points_.resize(n, PackedPoint(0, 0, 0, 0, 0));
    if (yellow >= 0 || cyan >= 0) {
        packSamples<true>(channels, points_);
    } else {
        packSamples<false>(channels, points_);
    }

    if (stream >= kSentStreams)
        return;
    const auto rate = static_cast<std::uint8_t>(frame.sampleRate() / 1000);
    send(points_, rate, static_cast<std::uint8_t>(stream));
}

}  // namespace qv
