#include "laser_output/engine/grid_warp_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace qv::laser {

namespace {

// Far beyond any useful warp grid; a description larger than this is refused.
constexpr uint64_t kMaxGridTexels = uint64_t{1} << 22;
// Samples whose cells are found in one pass before their offsets are read.
constexpr std::size_t kBlock = 256;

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
            grid.clear();
            rowFloats = 0;
            if (texels > 0)
                padFirstLayer(offered.texels);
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
    const FrameChannels::Rows rows = samples.rows();
    const std::size_t count = samples.size();
    if (grid.empty()) {
        // Every offset is 0.
        for (std::size_t i = 0; i < count; ++i) {
            rows.x[i] = std::clamp(rows.x[i] + 0.0f, -1.0f, 1.0f);
            rows.y[i] = std::clamp(rows.y[i] + 0.0f, -1.0f, 1.0f);
        }
        return;
    }
    std::array<int32_t, kBlock> at;
    std::array<float, kBlock> fx;
    std::array<float, kBlock> fy;
    // Each cell's lower and then upper pair of texels.
    std::array<std::array<float, 8>, kBlock> corners;
    const float* const texels = grid.data();
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t n = std::min(kBlock, count - start);
        float* const x = rows.x + start;
        float* const y = rows.y + start;
        // The cells, the reads of their corners and the blends each in a pass of its own, so
        // that the first and the last run several samples per instruction. A position with a
        // NaN is moved by the cell of zeros, which leaves it where it is.
        for (std::size_t i = 0; i < n; ++i) {
            const Cell cell = cellOf(x[i], y[i]);
            const int32_t skipped = -static_cast<int32_t>(std::isnan(x[i]) | std::isnan(y[i]));
            at[i] = cell.at + (skipped & (zeroCell - cell.at));
            fx[i] = cell.fx;
            fy[i] = cell.fy;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const float* const lower = texels + at[i];
            std::memcpy(corners[i].data(), lower, 4 * sizeof(float));
            std::memcpy(corners[i].data() + 4, lower + rowFloats, 4 * sizeof(float));
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::array<float, 8>& c = corners[i];
            x[i] = std::clamp(x[i] + blend(c[0], c[2], c[4], c[6], fx[i], fy[i]), -1.0f, 1.0f);
            y[i] = std::clamp(y[i] + blend(c[1], c[3], c[5], c[7], fx[i], fy[i]), -1.0f, 1.0f);
        }
    }
}

void GridWarpMap::padFirstLayer(const float* texels) {
    rowFloats = std::size_t{2} * (width + 1);
    zeroCell = static_cast<int32_t>(rowFloats * (height + 1));
    grid.assign(rowFloats * (height + 3), 0.0f);
    for (uint32_t row = 0; row <= height; ++row) {
        const float* const from = texels + std::size_t{2} * width * std::min(row, height - 1);
        float* const to = grid.data() + rowFloats * row;
        std::memcpy(to, from, std::size_t{2} * width * sizeof(float));
        to[2 * width] = to[2 * width - 2];
        to[2 * width + 1] = to[2 * width - 1];
    }
    // A texel that is not a finite number warps nothing.
    for (float& v : grid) {
        if (!std::isfinite(v))
            v = 0.0f;
    }
}

}  // namespace qv::laser
