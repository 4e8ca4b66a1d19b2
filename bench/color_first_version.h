#pragma once

// The plain first version of the per-sample conversion, kept only so the benchmark can show
// the speed-up of the library's version against it in the same run. It works on a snapshot of
// a set-up ColorCalibration and must give the same results bit for bit.

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "laser_output/color/chromaticity.h"
#include "laser_output/color/cie_table.h"
#include "laser_output/color/color_calibration.h"

namespace first_version {

using namespace qv::laser;

struct Calibration {
    Vec3 rgbPowers;
    double yellowPower;
    double cyanPower;
    Vec3 whiteXyz;
    Chromaticity whiteChromaticity;
    Matrix3 targetMatrix;
    std::vector<Chromaticity> gamutPolygonRgb;
    std::vector<Chromaticity> gamutPolygonRgbc;
    Matrix3 matrixRgb;
    Matrix3 matrixYgb;
    Matrix3 matrixBgc;
    Chromaticity greenChromaticity;
    Chromaticity blueChromaticity;

    Calibration(const ColorCalibration& c, const Vec3& powers, double yellow, double cyan,
                int32_t greenWavelength, int32_t blueWavelength)
        : rgbPowers(powers),
          yellowPower(yellow),
          cyanPower(cyan),
          whiteXyz(c.whiteXyz()),
          whiteChromaticity(c.whiteChromaticity()),
          targetMatrix(c.targetMatrix()),
          gamutPolygonRgb(c.gamutPolygonRgb().begin(), c.gamutPolygonRgb().end()),
          gamutPolygonRgbc(c.gamutPolygonRgbc().begin(), c.gamutPolygonRgbc().end()),
          matrixRgb(c.matrixRgb()),
          matrixYgb(c.matrixYgb()),
          matrixBgc(c.matrixBgc()),
          greenChromaticity(xyzToChromaticity(cieColorMatching(greenWavelength))),
          blueChromaticity(xyzToChromaticity(cieColorMatching(blueWavelength))) {}

    Vec3 rgbToXyz(double r, double g, double b) const;
    LaserDrive xyzToLaser(const Vec3& xyz) const;
    Vec3 mapToGamut(const Vec3& xyz, const std::vector<Chromaticity>& polygon) const;
    DriveLevels xyzToLaserWithYellow(const Vec3& xyz) const;
};

inline bool isInsidePolygon(Chromaticity point, std::span<const Chromaticity> polygon) {
    if (polygon.size() < 3) {
        return false;
    }
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Chromaticity& a = polygon[i];
        const Chromaticity& b = polygon[i + 1 == polygon.size() ? 0 : i + 1];
        const double cross = (point.y - a.y) * (b.x - a.x) - (b.y - a.y) * (point.x - a.x);
        if (cross < 1e-10) {
            return false;
        }
    }
    return true;
}

}  // namespace first_version
