// Reads the polygons of a SOP as laser polylines, clipped to the drawable square
// -1..1 × -1..1; a polygon that leaves the square is cut into open pieces. Every point it
// gives lies in the square, however far outside the SOP's points are.
#pragma once

#include <vector>

#include "CPlusPlus_Common.h"
#include "laser_polyline.h"

class SopReader {
  public:
    // interpolateColors decides the colour of points made on the border.
    static std::vector<LaserPolyline> read(const TD::OP_SOPInput& sop, bool interpolateColors);
};
