/*
 * Turns a colour into drive levels in two steps: rgbToXyz applies the target matrix, and
 * xyzToLaser maps the result into the gamut and solves for the diodes. With cyan fitted, colours
 * beyond the green-blue edge are made from blue, green and cyan; the rest use RGB, with yellow
 * added where it is fitted. The levels are shares of each diode's power, in the order red, green,
 * blue, yellow, cyan.
 */
#include "bench/color_first_version.h"

namespace first_version {
namespace {
double share(double value, double power) {
    return power > 0.0 ? value / power : 0.0;
}

// Clamps negatives to 0 and scales the three down together when one would exceed its power.
// Returns each one's share of its diode's power.
Vec3 fitToPowers(Vec3& v, const Vec3& powers) {
    // Changes v in place, which xyzToLaserWithYellow relies on. With powers of 8000, (16000, 4000,
    // -100) becomes (8000, 4000, 0) and returns (1, 0.5, 0).
    for (double& c : v) {
        if (c < 0.0) {
            c = 0.0;
        }
    }
    Vec3 shares{share(v[0], powers[0]), share(v[1], powers[1]), share(v[2], powers[2])};
    const double m = std::max({shares[0], shares[1], shares[2]});
    if (m > 1.0) {
        for (double& c : v) {
            c /= m;
        }
        shares = {share(v[0], powers[0]), share(v[1], powers[1]), share(v[2], powers[2])};
    }
    return shares;
}

void scaleAll(double& a, double& b, double& c, double f) {
    a *= f;
    b *= f;
    c *= f;
}

}  // namespace

Vec3 Calibration::rgbToXyz(double r, double g, double b) const {
    Vec3 xyz = multiply({r, g, b}, targetMatrix);
    // Black and very dark colours become a dim white with Y = 0.001, so that their chromaticity
    // stays defined.
    if (xyz[1] < 0.001) {
        xyz = {whiteXyz[0] * 0.001 / whiteXyz[1], 0.001, whiteXyz[2] * 0.001 / whiteXyz[1]};
    }
    return xyz;
}

LaserDrive Calibration::xyzToLaser(const Vec3& xyz) const {
    const bool yellowFitted = yellowPower > 0.0;
    const bool cyanFitted = cyanPower > 0.0;

    LaserDrive out;
    out.mapped = mapToGamut(xyz, cyanFitted ? gamutPolygonRgbc : gamutPolygonRgb);

    if (cyanFitted) {
        const Chromaticity c = xyzToChromaticity(out.mapped);
        const Chromaticity& g = greenChromaticity;
        const Chromaticity& b = blueChromaticity;
        // Cross product of the edge from green to blue with the vector from green to the colour.
        // For green (0.1, 0.8) and blue (0.15, 0.05), the colour (0.05, 0.4) gives -0.0575, the
        // cyan side.
        const double side = (c.y - g.y) * (b.x - g.x) - (c.x - g.x) * (b.y - g.y);
        if (side < 0.0) {
            // Beyond the green-blue edge; works from the unmapped colour.
            Vec3 bgc = multiply(xyz, matrixBgc);
            // matrixBgc yields blue, green, cyan, so the powers follow that order and the next
            // line puts the shares back in level order.
            const Vec3 shares = fitToPowers(bgc, {rgbPowers[2], rgbPowers[1], cyanPower});
            out.levels = {0.0, shares[1], shares[0], 0.0, shares[2]};
            return out;
        }
    }

    if (yellowFitted) {
        out.levels = xyzToLaserWithYellow(out.mapped);
        return out;
    }

    Vec3 rgb = multiply(out.mapped, matrixRgb);
    const Vec3 shares = fitToPowers(rgb, rgbPowers);
    out.levels = {shares[0], shares[1], shares[2], 0.0, 0.0};
    return out;
}

DriveLevels Calibration::xyzToLaserWithYellow(const Vec3& v) const {
    Vec3 rgb = multiply(v, matrixRgb);
    // Red is final here; g and b must be read after this call, which clamps and scales rgb.
    const double redLevel = fitToPowers(rgb, rgbPowers)[0];
    const double g = rgb[1];
    const double b = rgb[2];

    const Vec3 ygb = multiply(v, matrixYgb);
    double y2 = ygb[0];
    double g2 = ygb[1];
    double b2 = ygb[2];

    // How far green may move: down to 0 when g2 is negative, else up to its power. With g = 6000
    // of 8000, g2 = 3000 has room for 2000, so the green test below scales all three by 2/3.
    const double roomG = g2 < 0.0 ? -g : rgbPowers[1] - g;
    const double roomB = rgbPowers[2] - b;

    if (y2 < 0.0) {
        scaleAll(y2, g2, b2, 0.0);
    }
    // Each limit scales all three by one factor, which keeps the mix's hue; later factors only
    // shrink it, so limits already met still hold.
    if (y2 > yellowPower) {
        scaleAll(y2, g2, b2, yellowPower / y2);
    }
    if (std::abs(g2) > std::abs(roomG)) {
        scaleAll(y2, g2, b2, roomG / g2);
    }
    if (b2 > roomB) {
        scaleAll(y2, g2, b2, roomB / b2);
    }

    return {redLevel, share(g + g2, rgbPowers[1]), share(b + b2, rgbPowers[2]),
            share(y2, yellowPower), 0.0};
}

// Keeps Y and moves the chromaticity along the line towards white until it meets the polygon.
Vec3 Calibration::mapToGamut(const Vec3& xyz, const std::vector<Chromaticity>& polygon) const {
    const double Y = xyz[1];
    if (Y <= 1e-10) {
        return {9.50455e-11, 1e-10, 1.08875e-10};
    }
    const Chromaticity c = xyzToChromaticity(xyz);
    if (isInsidePolygon(c, polygon)) {
        return xyz;
    }

    const double wx = whiteChromaticity.x;
    const double wy = whiteChromaticity.y;
    const double dx = c.x - wx;
    const double dy = c.y - wy;
    const double length = std::sqrt(dx * dx + dy * dy);
    // At the white point there is no direction to follow, and the division below would be by
    // nearly 0.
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
        // t is the distance from white along the ray and s the position on the edge, 0 at a and 1
        // at b. The smallest positive t with s in 0..1 wins.
        const double t = (qx * ey - qy * ex) / den;
        const double s = (uy * qx - ux * qy) / den;
        if (t > 0.0 && s >= 0.0 && s <= 1.0 && (!hit || t < bestT)) {
            hit = true;
            bestT = t;
            // Just short of the edge, so the result tests as inside.
            px = wx + ux * (t * 0.9999999999);
            py = wy + uy * (t * 0.9999999999);
        }
    }
    // A ray that meets no edge takes the nearest corner; an empty polygon leaves the chromaticity
    // as it was.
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

}  // namespace first_version
