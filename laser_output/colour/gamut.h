#pragma once

#include <span>

#include "chromaticity.h"

// True only when (x, y) lies more than 1e-10 inside every edge of a counter-clockwise polygon;
// points on an edge count as outside. False for fewer than three points.
bool isInsideConvexPolygon(Chromaticity point, std::span<const Chromaticity> polygon);
