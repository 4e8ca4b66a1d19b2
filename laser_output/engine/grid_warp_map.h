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
    // Where a position falls in the grid: the texel offset of the cell's lower left corner in
    // `grid` and the fractions of the way across the cell.
    struct Cell {
        int32_t at;
        float fx;
        float fy;
    };

    // The cell of a position; a NaN coordinate counts as -1.
    Cell cellOf(float x, float y) const;
    // The value at fractions (fx, fy) of the way across a cell with the given corners.
    static float blend(float a00, float a10, float a01, float a11, float fx, float fy);
    // Makes `grid` of the first width x height texels of a download.
    void padFirstLayer(const float* texels);

    WarpGrid offered;
    // The first layer of the grid, with its last column and last row repeated once more, so
    // that a cell's right and upper corners are always the next texel and row: none is
    // clamped at the grid's far sides, where the repeats give the clamped values. Two rows of
    // zeros follow, the cell that a position with a NaN is moved by.
    std::vector<float> grid;
    // Floats in a row of `grid`.
    std::size_t rowFloats = 0;
    // The offset of the cell of zeros.
    int32_t zeroCell = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    bool valid = false;
};

// Inline, so that a frame's loop over its samples runs without a call per sample.
inline GridWarpMap::Cell GridWarpMap::cellOf(float x, float y) const {
    // Clamped as std::clamp would (no sum here is -0), but a NaN comes out as 0: without a
    // branch, so that a loop of them runs several samples per instruction.
    const auto unit = [](float t) { return std::min(std::max(0.0f, t), 1.0f); };
    const float u = unit((x + 1.0f) * 0.5f);
    const float v = unit((y + 1.0f) * 0.5f);
    const float gx = static_cast<float>(width - 1) * u;
    const float gy = static_cast<float>(height - 1) * v;
    // Neither is negative, so truncation is their floor; both are far below 2^31.
    const auto x0 = static_cast<int32_t>(gx);
    const auto y0 = static_cast<int32_t>(gy);
    return {static_cast<int32_t>(rowFloats) * y0 + 2 * x0, gx - static_cast<float>(x0),
            gy - static_cast<float>(y0)};
}

inline float GridWarpMap::blend(float a00, float a10, float a01, float a11, float fx, float fy) {
    const float top = a00 + (a10 - a00) * fx;
    const float bottom = a01 + (a11 - a01) * fx;
    return top + (bottom - top) * fy;
}

inline std::pair<float, float> GridWarpMap::lookup(float x, float y) const {
    if (!valid || grid.empty() || std::isnan(x) || std::isnan(y))
        return {0.0f, 0.0f};
    const Cell cell = cellOf(x, y);
    const float* const lower = grid.data() + cell.at;
    const float* const upper = lower + rowFloats;
    return {blend(lower[0], lower[2], upper[0], upper[2], cell.fx, cell.fy),
            blend(lower[1], lower[3], upper[1], upper[3], cell.fx, cell.fy)};
}

}  // namespace qv::laser
