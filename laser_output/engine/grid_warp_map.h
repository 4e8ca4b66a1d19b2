// Per-sample position offsets from a warp grid: the grid a cook offers is read when a frame is
// next warped, and kept until another is read.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/laser_sample.h"

namespace qv::laser {

// A downloaded warp texture: width x height x depth texels of an x and a y offset, row by row
// from the bottom. Borrowed: valid during the cook that offers it.
struct WarpGrid {
    // Null while the download has not arrived.
    const float* texels = nullptr;
    uint64_t bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    // False for a download in any other layout, which warps nothing.
    bool twoFloats = false;
};

class GridWarpMap {
  public:
    void offer(const WarpGrid& grid) { offered = grid; }
    // Reads the grid offered, if any, and then warps the frame by the grid in use.
    void apply(std::vector<LaserSample>& frame);
    // Reads the grid offered, if any, as a frame starts; false when none was.
    bool consumeDownload();
    // Warps samples by the grid in use, which stays until the next download is read.
    void warp(std::span<LaserSample> samples) const;
    void warp(FrameChannels& samples) const;
    std::pair<float, float> lookup(float x, float y) const;

    bool isValid() const { return valid; }

  private:
    WarpGrid offered;
    std::vector<float> grid;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    bool valid = false;
};

// Inline, so that a frame's loop over its samples runs without a call per sample.
inline std::pair<float, float> GridWarpMap::lookup(float x, float y) const {
    if (!valid || grid.empty() || std::isnan(x) || std::isnan(y))
        return {0.0f, 0.0f};
    const float u = std::clamp((x + 1.0f) * 0.5f, 0.0f, 1.0f);
    const float v = std::clamp((y + 1.0f) * 0.5f, 0.0f, 1.0f);
    const float gx = static_cast<float>(width - 1) * u;
    const float gy = static_cast<float>(height - 1) * v;
    // Neither is negative, so truncation is their floor, without a call per sample.
    const auto x0 = static_cast<uint32_t>(gx);
    const auto y0 = static_cast<uint32_t>(gy);
    const uint32_t x1 = std::min(width - 1, x0 + 1);
    const uint32_t y1 = std::min(height - 1, y0 + 1);
    // Every corner lies in the first layer of a grid of width × height × depth texels.
    const float* const row0 = grid.data() + std::size_t{2} * width * y0;
    const float* const row1 = grid.data() + std::size_t{2} * width * y1;
    const float fx = gx - static_cast<float>(x0);
    const float fy = gy - static_cast<float>(y0);
    const auto blend = [fx, fy](float a00, float a10, float a01, float a11) {
        const float top = a00 + (a10 - a00) * fx;
        const float bottom = a01 + (a11 - a01) * fx;
        return top + (bottom - top) * fy;
    };
    return {blend(row0[2 * x0], row0[2 * x1], row1[2 * x0], row1[2 * x1]),
            blend(row0[2 * x0 + 1], row0[2 * x1 + 1], row1[2 * x0 + 1], row1[2 * x1 + 1])};
}

}  // namespace qv::laser
