// Reads polygons as laser polylines, clipped to the drawable square
// -1..1 × -1..1; a polygon that leaves the square is cut into open pieces. Every point it
// gives lies in the square, however far outside the polygons' points are.
#pragma once

#include <vector>

#include "laser_geometry.h"
#include "laser_polyline.h"

namespace qv::laser {

class GeometryReader {
  public:
    // interpolateColors decides the colour of points made on the border.
    static std::vector<LaserPolyline> read(const LaserGeometry& geometry, bool interpolateColors);
};

}  // namespace qv::laser
