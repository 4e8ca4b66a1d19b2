#include "laser_output/engine/grid_warp_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::laser {

namespace {

// Far beyond any useful warp grid; a description larger than this is refused.
constexpr uint64_t kMaxGridTexels = uint64_t{1} << 22;

}  // namespace

bool GridWarpMap::consumeDownload() {
    if (!offered.texels)
        return false;
    width = offered.width;
    height = offered.height;
    depth = offered.depth;
    valid = false;
    if (offered.twoFloats) {
        const uint64_t texels = uint64_t{width} * height * depth;
        const uint64_t bytes = texels * 2 * sizeof(float);
        // A download shorter than its description is never read past its end.
        if (texels <= kMaxGridTexels && offered.bytes >= bytes) {
            grid.resize(static_cast<std::size_t>(texels * 2));
            std::memcpy(grid.data(), offered.texels, static_cast<std::size_t>(bytes));
            for (float& v : grid) {
                if (!std::isfinite(v))
                    v = 0.0f;
            }
            valid = true;
        }
    }
    offered = {};
    return true;
}

void GridWarpMap::apply(std::vector<LaserSample>& frame) {
    consumeDownload();
    warp(frame);
}

void GridWarpMap::warp(std::span<LaserSample> samples) const {
    if (!valid)
        return;
    for (LaserSample& s : samples) {
        const auto [dx, dy] = lookup(s.x, s.y);
        s.x = std::clamp(s.x + dx, -1.0f, 1.0f);
        s.y = std::clamp(s.y + dy, -1.0f, 1.0f);
    }
}

void GridWarpMap::warp(FrameChannels& samples) const {
    if (!valid)
        return;
    samples.mapPositions([this](float x, float y) {
        const auto [dx, dy] = lookup(x, y);
        return std::pair{std::clamp(x + dx, -1.0f, 1.0f), std::clamp(y + dy, -1.0f, 1.0f)};
    });
}

std::pair<float, float> GridWarpMap::lookup(float x, float y) const {
    if (!valid || grid.empty() || std::isnan(x) || std::isnan(y))
        return {0.0f, 0.0f};
    const float u = std::clamp((x + 1.0f) * 0.5f, 0.0f, 1.0f);
    const float v = std::clamp((y + 1.0f) * 0.5f, 0.0f, 1.0f);
    const float gx = static_cast<float>(width - 1) * u;
    const float gy = static_cast<float>(height - 1) * v;
    const int64_t x0 = static_cast<int64_t>(std::floor(gx));
    const int64_t y0 = static_cast<int64_t>(std::floor(gy));
    const int64_t x1 = std::min<int64_t>(int64_t{width} - 1, x0 + 1);
    const int64_t y1 = std::min<int64_t>(int64_t{height} - 1, y0 + 1);
    const auto texel = [this](int64_t i, int64_t j) -> std::pair<float, float> {
        const int64_t index = 2 * (i + int64_t{width} * j);
        if (index < 0 || index + 1 >= static_cast<int64_t>(grid.size()))
            return {0.0f, 0.0f};
        return {grid[static_cast<std::size_t>(index)], grid[static_cast<std::size_t>(index + 1)]};
    };
    const float fx = gx - static_cast<float>(x0);
    const float fy = gy - static_cast<float>(y0);
    const auto t00 = texel(x0, y0);
    const auto t10 = texel(x1, y0);
    const auto t01 = texel(x0, y1);
    const auto t11 = texel(x1, y1);
    const auto blend = [fx, fy](float a00, float a10, float a01, float a11) {
        const float top = a00 + (a10 - a00) * fx;
        const float bottom = a01 + (a11 - a01) * fx;
        return top + (bottom - top) * fy;
    };
    return {blend(t00.first, t10.first, t01.first, t11.first),
            blend(t00.second, t10.second, t01.second, t11.second)};
}

}  // namespace qv::laser
