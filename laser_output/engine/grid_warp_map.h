// Per-sample position offsets from a warp grid: the grid a cook offers is read when a frame is
// next warped, and kept until another is read.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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
    void apply(std::vector<LaserSample>& frame);
    std::pair<float, float> lookup(float x, float y) const;

    bool isValid() const { return valid; }

  private:
    bool consumeDownload();

    WarpGrid offered;
    std::vector<float> grid;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    bool valid = false;
};

}  // namespace qv::laser
