/*
 * Makes the inputs and output buffers that engine tests share: parameters, geometry, polylines and
 * named channels.
 */
#include "engine_fixture.h"

std::vector<float> defaultCornerHoldCurve() {
    std::vector<float> curve(1000);
    // Rises linearly, 0.5 at entry 250, and stays at 1 from entry 500 on.
    for (int i = 0; i < 1000; ++i) {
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

qv::host::SopGeometry polylineGeometry(
    std::initializer_list<std::pair<std::vector<std::pair<float, float>>, bool>> lines) {
    qv::host::SopGeometry g;
    for (const auto& [points, closed] : lines) {
        std::vector<int32_t> indices;
        for (const auto& [x, y] : points)
            indices.push_back(g.addPoint(x, y));
        g.addPolygon(indices, closed);
    }
    return g;
}

std::unique_ptr<qv::host::v2023::SopInput> makeSop(qv::host::SopGeometry geometry) {
    return std::make_unique<qv::host::v2023::SopInput>(std::move(geometry));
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
    // A closed line ends on a copy of its first point, so three points become four.
    if (closed && !line.points.empty())
        line.points.push_back(line.points.front());
    return line;
}

// Filled with 99 so that samples left unwritten stand out.
StreamChannels::StreamChannels(std::vector<std::string> names, int samples) {
    for (auto& name : names)
        buffers[name].assign(static_cast<size_t>(samples), 99.0f);
}

LaserPathEngine::ChannelMap StreamChannels::map() {
    LaserPathEngine::ChannelMap m;
    for (auto& [name, buffer] : buffers)
        m[name] = buffer.data();
    return m;
}
