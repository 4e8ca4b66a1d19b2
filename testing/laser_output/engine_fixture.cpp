/*
 * Makes the parameters, geometry and named output buffers that engine tests work with. Random
 * geometry draws its numbers through FixedRandom, whose state advances with each draw, so the
 * order of the draws is part of the result. StreamChannels owns the buffers whose addresses map()
 * hands to the engine.
 */
#include "testing/laser_output/engine_fixture.h"

#include <cmath>

namespace qv::laser {

std::vector<float> defaultCornerHoldCurve() {
    std::vector<float> curve(1000);
    for (int i = 0; i < 1000; ++i) {
        // Entry 250 gives 0.5, entry 500 reaches 1, and the later ones are held there.
        const float v = static_cast<float>(i) / 500.0f;
        curve[i] = v < 1.0f ? v : 1.0f;
    }
    return curve;
}

LaserParameters goldenParameters() {
    LaserParameters p;
    p.cornerHoldCurve = defaultCornerHoldCurve();
    p.powerReduceCurve = {0.0f};
    p.stepSize = 0.125;
    p.blankStepSize = 0.125;
    return p;
}

LaserGeometry polylineGeometry(
    std::initializer_list<std::pair<std::vector<std::pair<float, float>>, bool>> lines) {
    LaserGeometry g;
    for (const auto& [points, closed] : lines) {
        std::vector<int32_t> indices;
        for (const auto& [x, y] : points)
            indices.push_back(g.addPoint(x, y));
        g.addPolygon(indices, closed);
    }
    return g;
}

std::unique_ptr<FixedGeometry> makeSop(LaserGeometry geometry) {
    return std::make_unique<FixedGeometry>(std::move(geometry));
}

LaserPolyline makePolyline(std::vector<std::pair<float, float>> points, bool closed) {
    LaserPolyline line;
    line.closed = closed;
    for (const auto& [x, y] : points) {
        LaserPoint p;
        p.x = x;
        p.y = y;
        line.points.push_back(p);
    }
    // A closed line repeats its first point at the end, so four corners become five points; an
    // empty one has no first point to copy.
    if (closed && !line.points.empty())
        line.points.push_back(line.points.front());
    return line;
}

float FixedRandom::uniform(float lo, float hi) {
    // The unsigned product wraps modulo 2^64, which the sequence relies on.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits divided by 2^24 fit a float exactly, so u starts at 0 and stays below 1.
    const float u = static_cast<float>(state >> 40) / 16777216.0f;
    return lo + (hi - lo) * u;
}

LaserGeometry hostileGeometry(FixedRandom& random, int lines) {
    const auto coordinate = [&random] {
        // Drawn even where the chosen case ignores it; moving this draw would change the geometry
        // for a given seed.
        const float sign = random.chance(0.5f) ? -1.0f : 1.0f;
        switch (random.below(5)) {
            case 0:
                return random.uniform(-1, 1);
            case 1:
                return random.uniform(-3, 3);
            case 2:
                // The exponent stays at or below 38, so the value remains finite.
                return sign * std::pow(10.0f, random.uniform(1, 38));
            case 3:
                // One float step away from 1 towards the target: just below, just above, or 1
                // itself if the target is 1.
                return sign * std::nextafter(1.0f, random.uniform(0, 2));
            default:
                return random.uniform(-1.01f, 1.01f);
        }
    };
    LaserGeometry g;
    for (int line = 0; line < lines; ++line) {
        std::vector<int32_t> indices;
        const int count = 1 + random.below(6);
        for (int i = 0; i < count; ++i) {
            // Drawn in its own statement because the evaluation order of function arguments is
            // unspecified and could swap x and y between compilers.
            const float x = coordinate();
            indices.push_back(g.addPoint(x, coordinate()));
        }
        g.addPolygon(indices, random.chance(0.3f));
    }
    return g;
}

StreamChannels::StreamChannels(std::vector<std::string> names, int samples) {
    for (auto& name : names) {
        buffers[name].assign(static_cast<size_t>(samples), 99.0f);
        // An empty slice still binds its channels: a null buffer would count as missing.
        buffers[name].reserve(1);
    }
}

LaserPathEngine::ChannelMap StreamChannels::map() {
    LaserPathEngine::ChannelMap m;
    // The pointers refer to this object's buffers, so it must outlive the map's use.
    for (auto& [name, buffer] : buffers)
        m[name] = buffer.data();
    return m;
}

}  // namespace qv::laser
