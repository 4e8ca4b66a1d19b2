// Per-sample position offsets read from a host texture, fetched asynchronously: a download
// asked for in one cook is read from the next cook on.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CPlusPlus_Common.h"
#include "laser_sample.h"

class GridWarpMap {
  public:
    // Pixel formats accepted for the warp texture: 16- or 32-bit float, two or more channels.
    static bool isAcceptedFormat(TD::OP_PixelFormat format);

    void load(const TD::OP_TOPInput* top);
    void apply(std::vector<LaserSample>& frame);
    std::pair<float, float> lookup(float x, float y) const;

    bool isValid() const { return valid; }

  private:
    bool consumeDownload();

    TD::OP_SmartRef<TD::OP_TOPDownloadResult> pending;
    TD::OP_SmartRef<TD::OP_TOPDownloadResult> current;
    int32_t cachedTopId = 0;
    int64_t cachedCookCount = 0;
    std::vector<float> grid;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    TD::OP_PixelFormat pixelFormat = TD::OP_PixelFormat::Invalid;
    bool valid = false;
};
