#include <algorithm>
#include <cmath>
#include <limits>

#include "laser_output/color/color_calibration.h"
#include "laser_output/color/gamut.h"

namespace qv::laser {

// The per-sample path runs tens of thousands of times per second: everything setup can decide
// (which diodes are fitted, the polygons' edges, the faint white) is decided there, and the
// arithmetic below is kept operation for operation as written, so results stay bit-identical.

namespace {

constexpr Vec3 kDarkD65{9.50455e-11, 1e-10, 1.08875e-10};

// Clamps negatives to 0 and scales the three down together when one would exceed its power.
// Returns each one's share of its diode's power.
[[gnu::always_inline]] inline Vec3 fitToPowers(Vec3& v, const DiodePowers& powers) {
    for (double& c : v) {
        c = c < 0.0 ? 0.0 : c;
    }
    const Vec3 first = powers.shares(v);
    const double m = std::max({first[0], first[1], first[2]});
    if (!(m > 1.0)) {
        return first;
    }
    for (double& c : v) {
        c /= m;
    }
    return powers.shares(v);
}

void scaleAll(double& a, double& b, double& c, double f) {
    a *= f;
    b *= f;
    c *= f;
}

}  // namespace

LaserDrive ColorCalibration::xyzToLaser(const Vec3& xyz) const {
    switch (path_) {
        case ConversionPath::kRgb:
            return xyzToLaserOn<false, false>(xyz);
        case ConversionPath::kYellow:
            return xyzToLaserOn<false, true>(xyz);
        case ConversionPath::kCyan:
            return xyzToLaserOn<true, false>(xyz);
        case ConversionPath::kYellowAndCyan:
            break;
    }
    return xyzToLaserOn<true, true>(xyz);
}

template <bool kCyan, bool kYellow>
LaserDrive ColorCalibration::xyzToLaserOn(const Vec3& xyz) const {
    LaserDrive out;
    Chromaticity c;
    [[maybe_unused]] const bool moved = kCyan ? mapInto(xyz, gamutPolygonRgbc_, out.mapped, c)
                                              : mapInto(xyz, gamutPolygonRgb_, out.mapped, c);

    if constexpr (kCyan) {
        if (moved) {
            c = xyzToChromaticity(out.mapped);
        }
        const Chromaticity& g = greenChromaticity_;
        const Chromaticity& b = blueChromaticity_;
        const double side = (c.y - g.y) * (b.x - g.x) - (c.x - g.x) * (b.y - g.y);
        if (side < 0.0) {
            // Beyond the green-blue edge; works from the unmapped colour.
            Vec3 bgc = multiply(xyz, matrixBgc_);
            const Vec3 shares = fitToPowers(bgc, bgcShares_);
            out.levels = {0.0, shares[1], shares[0], 0.0, shares[2]};
            return out;
        }
    }

    if constexpr (kYellow) {
        out.levels = yellowLevels(out.mapped);
    } else {
        Vec3 rgb = multiply(out.mapped, matrixRgb_);
        const Vec3 shares = fitToPowers(rgb, rgbShares_);
        out.levels = {shares[0], shares[1], shares[2], 0.0, 0.0};
    }
    return out;
}

DriveLevels ColorCalibration::xyzToLaserWithYellow(const Vec3& xyz) const {
    return yellowLevels(xyz);
}

[[gnu::always_inline]] inline DriveLevels ColorCalibration::yellowLevels(const Vec3& v) const {
    Vec3 rgb = multiply(v, matrixRgb_);
    const double redLevel = fitToPowers(rgb, rgbShares_)[0];
    const double g = rgb[1];
    const double b = rgb[2];

    const Vec3 ygb = multiply(v, matrixYgb_);
    double y2 = ygb[0];
    double g2 = ygb[1];
    double b2 = ygb[2];

    const double roomG = g2 < 0.0 ? -g : rgbPowers_[1] - g;
    const double roomB = rgbPowers_[2] - b;

    if (y2 < 0.0) {
        scaleAll(y2, g2, b2, 0.0);
    }
    if (y2 > yellowPower_) {
        scaleAll(y2, g2, b2, yellowPower_ / y2);
    }
    if (std::abs(g2) > std::abs(roomG)) {
        scaleAll(y2, g2, b2, roomG / g2);
    }
    // A blue share of 0 has nothing to give back; dividing by it would make 0 x infinity of
    // the levels when blue sits a rounding above its power.
    if (b2 > roomB && b2 != 0.0) {
        scaleAll(y2, g2, b2, roomB / b2);
    }

    return {redLevel, ygbShares_.share(g + g2, 1), ygbShares_.share(b + b2, 2),
            ygbShares_.share(y2, 0), 0.0};
}

// Writes the gamut-mapped colour to mapped and tells whether it moved; when it did not, c is
// its chromaticity, worked out on the way.
template <size_t N>
[[gnu::always_inline]] inline bool ColorCalibration::mapInto(const Vec3& xyz,
                                                             const GamutPolygon<N>& polygon,
                                                             Vec3& mapped, Chromaticity& c) const {
    if (xyz[1] <= 1e-10) {
        mapped = kDarkD65;
        return true;
    }
    c = xyzToChromaticity(xyz);
    if (polygon.contains(c)) {
        mapped = xyz;
        return false;
    }
    mapped = moveIntoGamut(xyz, c, polygon.corners());
    return true;
}

Vec3 ColorCalibration::mapToGamut(const Vec3& xyz, std::span<const Chromaticity> polygon) const {
    if (xyz[1] <= 1e-10) {
        return kDarkD65;
    }
    const Chromaticity c = xyzToChromaticity(xyz);
    if (isInsideConvexPolygon(c, polygon)) {
        return xyz;
    }
    return moveIntoGamut(xyz, c, polygon);
}

// Out of the gamut: along the line from the white point to just inside the first edge it
// crosses, keeping Y.
Vec3 ColorCalibration::moveIntoGamut(const Vec3& xyz, Chromaticity c,
                                     std::span<const Chromaticity> polygon) const {
    const double Y = xyz[1];
    const double wx = whiteChromaticity_.x;
    const double wy = whiteChromaticity_.y;
    const double dx = c.x - wx;
    const double dy = c.y - wy;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 1e-10) {
        return {Y * 0.950455, Y, Y * 1.08875};
    }
    const double ux = dx / length;
    const double uy = dy / length;

    double px = c.x;
    double py = c.y;
    bool hit = false;
    double bestT = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Chromaticity& a = polygon[i];
        const Chromaticity& b = polygon[i + 1 == polygon.size() ? 0 : i + 1];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double den = ux * ey - uy * ex;
        if (std::abs(den) < 1e-10) {
            continue;
        }
        const double qx = a.x - wx;
        const double qy = a.y - wy;
        const double t = (qx * ey - qy * ex) / den;
        // s only decides between edges that t already admits.
        if (!(t > 0.0) || (hit && !(t < bestT))) {
            continue;
        }
        const double s = (uy * qx - ux * qy) / den;
        if (s >= 0.0 && s <= 1.0) {
            hit = true;
            bestT = t;
            // Just short of the edge, so the result tests as inside.
            px = wx + ux * (t * 0.9999999999);
            py = wy + uy * (t * 0.9999999999);
        }
    }
    if (!hit && !polygon.empty()) {
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const Chromaticity& p : polygon) {
            const double distance = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
            if (distance < bestDistance) {
                bestDistance = distance;
                px = p.x;
                py = p.y;
            }
        }
    }

    const double z = (1.0 - px) - py;
    if (z <= 0.0 || py <= 0.0) {
        return {Y / 0.32903341498845917 * 0.312731454442856, Y,
                Y / 0.32903341498845917 * 0.35823513056868483};
    }
    if (py <= 1e-10) {
        return {0.0, Y, 0.0};
    }
    return {px * (Y / py), Y, z * (Y / py)};
}

}  // namespace qv::laser
