// The colour of one laser sample: five drive levels and the brush value riding along.
#pragma once

#include <algorithm>
#include <cfloat>

namespace qv::laser {

// The largest colour value a sample starts with, from the SOP or the colour conversion: half
// the float range, so that the difference of two colours, and every mix of them along a
// segment, stays finite.
inline constexpr float kLargestColorValue = FLT_MAX / 2;

// A colour value times a factor, kept within the float range: a negative power-reduction
// strength makes a factor above 1, which must not make a bright colour infinite. A NaN
// stays NaN.
inline float scaledValue(float v, float f) {
    return std::clamp(v * f, -FLT_MAX, FLT_MAX);
}

// A drive level as a colour value within +-kLargestColorValue: a level worked out against a
// diode of next to no power can lie far beyond the float range. A NaN stays NaN.
inline float colorValueOf(double level) {
    return static_cast<float>(
        std::clamp(level, -double{kLargestColorValue}, double{kLargestColorValue}));
}

struct LaserColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float yellow = 0.0f;
    float cyan = 0.0f;
    // Not a colour value: darkening and scaling leave it alone.
    float brush = 0.0f;

    static LaserColor lerp(const LaserColor& a, const LaserColor& b, float t) {
        return {(b.r - a.r) * t + a.r,          (b.g - a.g) * t + a.g,
                (b.b - a.b) * t + a.b,          (b.yellow - a.yellow) * t + a.yellow,
                (b.cyan - a.cyan) * t + a.cyan, (b.brush - a.brush) * t + a.brush};
    }

    LaserColor blacked() const { return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, brush}; }

    void scale(float f) {
        r = scaledValue(r, f);
        g = scaledValue(g, f);
        b = scaledValue(b, f);
        yellow = scaledValue(yellow, f);
        cyan = scaledValue(cyan, f);
    }

    LaserColor scaled(float f) const {
        LaserColor c = *this;
        c.scale(f);
        return c;
    }

    LaserColor makeFrameMarker() const { return {-1.0f, -1.0f, -1.0f, 0.0f, 0.0f, brush}; }

    bool isFrameMarker() const { return r < 0.0f && g < 0.0f && b < 0.0f; }

    void clearFrameMarker() {
        if (isFrameMarker()) {
            r = 0.0f;
            g = 0.0f;
            b = 0.0f;
        }
    }

    void clear() { *this = LaserColor{}; }

    bool operator==(const LaserColor&) const = default;
};

}  // namespace qv::laser
