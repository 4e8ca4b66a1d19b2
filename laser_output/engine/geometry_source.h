// Where a new frame's geometry comes from. The engine asks only when a frame starts, so a cook
// that plays a frame on reads nothing.
#pragma once

#include "laser_output/engine/laser_geometry.h"

namespace qv::laser {

class GeometrySource {
  public:
    // Valid until the next call.
    virtual const LaserGeometry& geometry() = 0;

  protected:
    ~GeometrySource() = default;
};

}  // namespace qv::laser
