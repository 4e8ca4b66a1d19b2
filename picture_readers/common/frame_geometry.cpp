/*
 * Turns one decoded frame into SOP points, colours and line strips, in two variants chosen only by
 * whether the last argument is a bool or an int32_t. Both add all points first while counting the
 * length of each run, then walk the runs with a running start index to emit the strips. This
 * relies on the output handing out point indices from 0 without gaps, so it must hold no points
 * beforehand.
 */
#include "picture_readers/common/frame_geometry.h"

#include <cstddef>
#include <numeric>
#include <vector>

namespace qv::readers {
namespace {

// Maps -32768 to exactly -1 and 32767 to just under 1.
constexpr float kFileUnit = 1.0f / 32768.0f;

int32_t addFramePoint(SOP_Output* output, const FramePoint& p) {
    const int32_t index = output->addPoint(Position(static_cast<float>(p.x) * kFileUnit,
                                                    static_cast<float>(p.y) * kFileUnit,
                                                    static_cast<float>(p.z) * kFileUnit));
    output->setNormal(Vector(1.0f, 1.0f, 1.0f), index);
    return index;
}

float unitColor(uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

// Hands each drawn run to the host as one strip of consecutive indices.
void addStrip(SOP_Output* output, std::vector<int32_t>& indices, int32_t start, std::size_t n) {
    indices.resize(n);
    std::iota(indices.begin(), indices.end(), start);
    output->addLine(indices.data(), static_cast<int32_t>(n));
}

}  // namespace

void frameToGeometry(SOP_Output* output, const FrameRecord& frame, bool raw) {
    if (frame.points.empty()) {
        return;
    }
    // The first run exists from the start, so runs.back() is valid at once. A blanked point opens
    // a run and belongs to it: lit, lit, blanked, lit, lit gives lengths 2 and 3, hence strips 0-1
    // and 2-4.
    std::vector<std::size_t> runs{0};
    int32_t index = 0;
    for (const FramePoint& p : frame.points) {
        if (p.blanked && !raw) {
            runs.push_back(0);
        }
        index = addFramePoint(output, p);
        const Color color = p.blanked ? Color(0.0f, 0.0f, 0.0f, 0.0f)
                                      : Color(unitColor(p.r), unitColor(p.g), unitColor(p.b), 1.0f);
        output->setColor(color, index);
        ++runs.back();
    }
    std::vector<int32_t> indices;
    int32_t start = 0;
    for (std::size_t n : runs) {
        // Empty and one-point runs have no segment to draw, but the start index still moves past
        // their points.
        if (n > 1) {
            addStrip(output, indices, start, n);
        }
        start += static_cast<int32_t>(n);
    }
}

void frameToGeometry(SOP_Output* output, const FrameRecord& frame, int32_t scanRate) {
    if (frame.points.empty()) {
        return;
    }
    struct Run {
        std::size_t count = 0;
        bool lit = false;
    };
    // Here a blanked point closes the run it belongs to: lit, lit, blanked, lit, lit gives lengths
    // 3 and 2. Runs of a lone blanked point stay unlit, as does the empty run after a final
    // blanked point.
    std::vector<Run> runs(1);
    const std::size_t n = frame.points.size();
    std::vector<float> corner(n, 1.0f);
    std::vector<float> holdAdd(n);
    std::vector<float> lookupFactor(n, 0.0f);
    // Blanked points ahead of the first lit one come out black.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const FramePoint& p = frame.points[i];
        const int32_t index = addFramePoint(output, p);
        if (!p.blanked) {
            r = unitColor(p.r);
            g = unitColor(p.g);
            b = unitColor(p.b);
        }
        output->setColor(Color(r, g, b, 1.0f), index);
        // Hold time in milliseconds: a count of 3 at 30000 points per second gives 0.1. The rate
        // must not be zero.
        holdAdd[i] = static_cast<float>(p.holdCount * 1000.0 / scanRate);
        ++runs.back().count;
        if (p.blanked) {
            runs.emplace_back();
        } else {
            runs.back().lit = true;
        }
    }

    // Hands over one float per point, so it runs after all points exist and each vector must hold
    // n values.
    const auto setAttribute = [&](const char* name, std::vector<float>& values) {
        SOP_CustomAttribData data(name, 1, AttribType::Float);
        data.floatData = values.data();
        output->setCustomAttribute(&data, static_cast<int32_t>(n));
    };
    setAttribute(kCornerAttribute, corner);
    setAttribute(kCornerHoldAddAttribute, holdAdd);
    setAttribute(kCornerHoldLookupFactorAttribute, lookupFactor);

    std::vector<int32_t> indices;
    int32_t start = 0;
    for (const Run& run : runs) {
        if (run.lit) {
            addStrip(output, indices, start, run.count);
        }
        start += static_cast<int32_t>(run.count);
    }
}

}  // namespace qv::readers
