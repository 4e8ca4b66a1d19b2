#include "visualiser/senders/combined_visualization_sender.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "visualiser/senders/layout_sender.h"
#include "visualiser/senders/visualiser_targets.h"

// Where the points are little-endian words of x, y, r, g, b and a zero byte, SSE2 makes four
// at a time.
#if defined(__SSE2__)
#include <emmintrin.h>
static_assert(sizeof(qv::PackedPoint) == 8 && offsetof(qv::PackedPoint, y) == 2 &&
              offsetof(qv::PackedPoint, r) == 4 && offsetof(qv::PackedPoint, g) == 5 &&
              offsetof(qv::PackedPoint, b) == 6);
#define QV_POINTS_BY_FOUR 1
#endif

namespace qv {

namespace {

// One sender of each target's own class, under the target's id.
template <std::size_t... Row>
std::map<TargetId, std::shared_ptr<TargetSender>> makeTargets(const std::string& sourceName,
                                                              const SenderEnvironment& environment,
                                                              std::index_sequence<Row...>) {
    std::map<TargetId, std::shared_ptr<TargetSender>> targets;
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
// make the compiler load them again; yellow and cyan are null when the frame has none. Each
// holds count samples; the positions are read positionShift samples, the colours colorShift
// samples late, and samples outside a channel read as 0: the colour-delayed frame, read in
// place.
struct SampleChannels {
    const float* x;
    const float* y;
    const float* r;
    const float* g;
    const float* b;
    const float* yellow;
    const float* cyan;
    std::uint64_t count;
    std::uint64_t positionShift;
    std::uint64_t colorShift;
};

// Inlined into both loops, so that the one over the frame's middle runs without calls.
template <bool Mixes>
[[gnu::always_inline]] inline PackedPoint makePoint(float x, float y, float r, float g, float b,
                                                    float yellow, float cyan,
                                                    const SampleChannels& in) {
    float red = positivePart(r);
    float green = positivePart(g);
    float blue = positivePart(b);
    if constexpr (Mixes) {
        if (in.yellow != nullptr) {
            red += yellow;
            green += yellow;
        }
        if (in.cyan != nullptr) {
            green += cyan;
            blue += cyan;
        }
        const float sum = (green + red) + blue;
        if (sum > 1.0f) {
            red /= sum;
            green /= sum;
            blue /= sum;
        }
    }
    return PackedPoint(packPosition(x), packPosition(y), packColor(red), packColor(green),
                       packColor(blue));
}

// Point i where a shift runs a channel off either end.
template <bool Mixes>
PackedPoint pointAtEdge(const SampleChannels& in, std::uint64_t i) {
    const auto at = [&](const float* channel, std::uint64_t shift) {
        return channel != nullptr && i >= shift && i - shift < in.count ? channel[i - shift] : 0.0f;
    };
    const std::uint64_t p = in.positionShift;
    const std::uint64_t c = in.colorShift;
    return makePoint<Mixes>(at(in.x, p), at(in.y, p), at(in.r, c), at(in.g, c), at(in.b, c),
                            at(in.yellow, c), at(in.cyan, c), in);
}

#ifdef QV_POINTS_BY_FOUR

// Four points without yellow or cyan at once, with the scalar path's arithmetic: minps and maxps
// answer their second operand for a NaN, which takes a NaN colour to 0 as positivePart does,
// and a NaN position is masked to 0.
void pointsByFour(const float* x, const float* y, const float* r, const float* g, const float* b,
                  PackedPoint* out) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    const auto position = [&](const float* v) {
        const __m128 in = _mm_loadu_ps(v);
        const __m128 clamped = _mm_max_ps(_mm_min_ps(in, one), _mm_set1_ps(-1.0f));
        const __m128 number = _mm_andnot_ps(_mm_cmpunord_ps(in, in), clamped);
        return _mm_cvttps_epi32(_mm_mul_ps(number, _mm_set1_ps(32767.0f)));
    };
    const auto color = [&](const float* v) {
        const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(v), zero), one);
        return _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)));
    };
    // x and y as 16-bit halves of one 32-bit lane; r, g, b as the low bytes of another.
    const __m128i xy = _mm_or_si128(_mm_and_si128(position(x), _mm_set1_epi32(0xFFFF)),
                                    _mm_slli_epi32(position(y), 16));
    const __m128i rgb = _mm_or_si128(_mm_or_si128(color(r), _mm_slli_epi32(color(g), 8)),
                                     _mm_slli_epi32(color(b), 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(xy, rgb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm_unpackhi_epi32(xy, rgb));
}

#endif

// One point per sample of the delayed frame; Mixes: the frame has yellow or cyan to mix in.
template <bool Mixes>
void packSamples(const SampleChannels& in, std::span<PackedPoint> points) {
    // Within [shift, count) every channel has its sample; one of the shifts is 0.
    const std::uint64_t shift = std::max(in.positionShift, in.colorShift);
    const std::uint64_t begin = std::min<std::uint64_t>(shift, points.size());
    const std::uint64_t end = std::max(begin, std::min<std::uint64_t>(in.count, points.size()));
    for (std::uint64_t i = 0; i < begin; ++i)
        points[i] = pointAtEdge<Mixes>(in, i);
    const std::uint64_t p = in.positionShift;
    const std::uint64_t c = in.colorShift;
    std::uint64_t i = begin;
#ifdef QV_POINTS_BY_FOUR
    if constexpr (!Mixes) {
        for (; i + 4 <= end; i += 4) {
            pointsByFour(in.x + (i - p), in.y + (i - p), in.r + (i - c), in.g + (i - c),
                         in.b + (i - c), &points[i]);
        }
    }
#endif
    for (; i < end; ++i) {
        const float yellow = Mixes && in.yellow != nullptr ? in.yellow[i - c] : 0.0f;
        const float cyan = Mixes && in.cyan != nullptr ? in.cyan[i - c] : 0.0f;
        points[i] = makePoint<Mixes>(in.x[i - p], in.y[i - p], in.r[i - c], in.g[i - c],
                                     in.b[i - c], yellow, cyan, in);
    }
    for (std::uint64_t i = end; i < points.size(); ++i)
        points[i] = pointAtEdge<Mixes>(in, i);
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
    packed_.reset(points);
    for (const auto& [id, target] : targets_) {
        if (isEnabled(id))
            target->expect(packed_);
    }
    for (const auto& [id, target] : targets_) {
        if (isEnabled(id))
            target->sendPacked(packed_, rate, stream);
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

    // The colour-delayed copy of the frame is read in place: positions (delay < 0) or colours
    // (delay > 0) start d samples late, and every channel ends in zeros where it runs short.
    const std::uint64_t count = frame.evenCount();
    const std::uint64_t d = frame.colorDelaySamples(colorDelayMs);
    const std::uint64_t n = count + d;
    if (n == 0)
        return;

    const auto& ch = frame.channels();
    const auto samples = [&](std::int32_t index) {
        return index >= 0 ? ch[static_cast<std::size_t>(index)].data() : nullptr;
    };
    const SampleChannels channels{ch[0].data(),
                                  ch[1].data(),
                                  ch[2].data(),
                                  ch[3].data(),
                                  ch[4].data(),
                                  samples(yellow),
                                  samples(cyan),
                                  count,
                                  colorDelayMs < 0 ? d : 0,
                                  colorDelayMs > 0 ? d : 0};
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
