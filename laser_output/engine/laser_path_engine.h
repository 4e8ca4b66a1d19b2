// The laser path engine: turns SOP polygons into frames of laser samples and streams them
// into the output channels across cooks. Its frame, read position and delay lines persist
// between cooks so frames span time slices seamlessly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "laser_output/color/color_calibration.h"
#include "laser_output/engine/frame_builder.h"
#include "laser_output/engine/geometry_source.h"
#include "laser_output/engine/grid_warp_map.h"
#include "laser_output/engine/laser_parameters.h"
#include "laser_output/engine/laser_polyline.h"
#include "laser_output/engine/laser_sample.h"
#include "laser_output/engine/stream_writer.h"

namespace qv::laser {

class LaserPathEngine {
  public:
    using ChannelMap = StreamWriter::ChannelMap;

    LaserPathEngine();

    // The cook's calls, in the order it makes them.
    void setParameters(const LaserParameters& p);
    // The warp grid of this cook, when a warp texture is named and the warp is on.
    void offerGridWarp(const WarpGrid& grid) { gridWarp.offer(grid); }
    bool hasError() const { return !setupError.empty(); }
    std::string errorText() const { return setupError; }
    // False, with nothing written, when x, y, r, g or b is missing from the map. A frame that
    // starts in this slice is made of the source's geometry (none when it is null).
    bool writeChannels(const ChannelMap& channels, int32_t numSamples, GeometrySource* source);

    const LaserParameters& parameters() const { return params; }
    // The whole frame being played out, also while it is made in parts.
    std::vector<LaserSample> currentFrame() { return builder.currentFrame(); }
    // Set once a frame has been made to its end; while one is made in parts, the last
    // sample of the frame before it.
    const LaserSample& lastFrameSample() const { return builder.lastFrameSample(); }
    const GridWarpMap& gridWarpMap() const { return gridWarp; }
    // Makes every frame at once before it plays instead of in parts while it plays: the same
    // output by a plainer way, which the parts are checked against.
    void makeFramesWhole(bool whole) { wholeFrames = whole; }

  private:
    void makeFrame(GeometrySource* source);

    LaserParameters params;
    ColorCalibration calibration;
    std::string setupError;
    GridWarpMap gridWarp;
    FrameBuilder builder;
    StreamWriter writer;
    bool wholeFrames = false;
    // The version of the geometry the builder's lines were read from (0: none), and how.
    uint64_t linesVersion = 0;
    bool linesInterpolated = true;
};

}  // namespace qv::laser
