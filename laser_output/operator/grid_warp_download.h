// The grid-warp TOP's texture, downloaded asynchronously: a download asked for in one cook is
// offered to the engine from the next cook on.
#pragma once

#include <cstdint>

#include "CPlusPlus_Common.h"
#include "laser_output/engine/grid_warp_map.h"

namespace qv::laser {

class GridWarpDownload {
  public:
    // Pixel formats accepted for the warp texture: 16- or 32-bit float, two or more channels.
    static bool isAcceptedFormat(const TD::OP_TOPInput* top);

    // Asks for a new download when the texture has cooked since the last one, and returns the
    // one asked for before, valid until the next call.
    WarpGrid load(const TD::OP_TOPInput& top);

  private:
    TD::OP_SmartRef<TD::OP_TOPDownloadResult> pending;
    TD::OP_SmartRef<TD::OP_TOPDownloadResult> current;
    int32_t cachedTopId = 0;
    int64_t cachedCookCount = 0;
};

}  // namespace qv::laser
