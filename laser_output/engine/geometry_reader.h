// Reads polygons as laser polylines, clipped to the drawable square
// -1..1 × -1..1; a polygon that leaves the square is cut into open pieces. Every point it
// gives lies in the square, however far outside the polygons' points are.
#pragma once

#include <vector>

#include "laser_output/engine/laser_geometry.h"
#include "laser_output/engine/laser_polyline.h"

namespace qv::laser {

class GeometryReader {
  public:
    // Replaces lines with the polylines of the geometry, reusing their storage (a frame's
    // lines would otherwise be fresh memory to fault in at every frame); interpolateColors
    // decides the colour of points made on the border.
    static void read(const LaserGeometry& geometry, bool interpolateColors,
                     std::vector<LaserPolyline>& lines);
};

}  // namespace qv::laser
