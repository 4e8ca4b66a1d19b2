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

}  // namespace qv::laser
