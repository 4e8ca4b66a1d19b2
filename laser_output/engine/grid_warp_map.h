// Per-sample position offsets from a warp grid: the grid a cook offers is read when a frame is
// next warped, and kept until another is read.
#pragma once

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

}  // namespace qv::laser
