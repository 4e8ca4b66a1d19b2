#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "laser_output/color/calibration_inputs.h"
#include "laser_output/color/chromaticity.h"
#include "laser_output/color/color_math.h"
#include "laser_output/color/diode_powers.h"
#include "laser_output/color/gamut.h"

namespace qv::laser {

// Drive levels as a share of each diode's power (1 = full power).
struct DriveLevels {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double yellow = 0.0;
    double cyan = 0.0;
};

struct LaserDrive {
    DriveLevels levels;
    Vec3 mapped{};  // the gamut-mapped XYZ the levels were computed from
};

// Turns wanted colours of a target colour space into drive levels for three to five laser
// diodes (red, green, blue; yellow and cyan when their power is above 0).
class ColorCalibration {
  public:
    // Set up with the default projector, so a calibration is always usable.
    ColorCalibration();

    // Recomputes everything when any input differs from the last call and returns true;
    // returns false and does nothing otherwise. Throws std::runtime_error when the diodes
    // or the target space cannot be calibrated; the inputs are kept even then, so the same
    // inputs next time return false without recomputing.
    bool setup(const CalibrationInputs& in);

    // Wanted (r, g, b) of the target space to XYZ; anything darker than Y = 0.001 becomes the
    // white point's colour at Y = 0.001. Inline: it runs per sample.
    Vec3 rgbToXyz(double r, double g, double b) const {
        const Vec3 xyz = multiply({r, g, b}, targetMatrix_);
        return xyz[1] < 0.001 ? faintWhite_ : xyz;
    }

    // XYZ to the five drive levels, moving colours the diodes cannot show into their gamut.
    LaserDrive xyzToLaser(const Vec3& xyz) const;

    // Keeps Y; moves the chromaticity towards the white point until it lies inside polygon.
    Vec3 mapToGamut(const Vec3& xyz, std::span<const Chromaticity> polygon) const;
    DriveLevels xyzToLaserWithYellow(const Vec3& xyz) const;

    // Centroid-relative ascending angle, stable; the result runs counter-clockwise.
    static std::vector<Chromaticity> sortPrimariesByAngle(std::vector<Chromaticity> points);

    const Vec3& whiteXyz() const { return whiteXyz_; }
    const Chromaticity& whiteChromaticity() const { return whiteChromaticity_; }
    const Matrix3& targetMatrix() const { return targetMatrix_; }
    std::span<const Chromaticity> gamutPolygonRgb() const { return gamutPolygonRgb_.corners(); }
    std::span<const Chromaticity> gamutPolygonRgbc() const { return gamutPolygonRgbc_.corners(); }
    const Matrix3& matrixRgb() const { return matrixRgb_; }
    const Matrix3& matrixYgb() const { return matrixYgb_; }
    const Matrix3& matrixBgc() const { return matrixBgc_; }

  private:
    // Which diodes are fitted, decided once by setup from the yellow and cyan powers.
    enum class ConversionPath : uint8_t { kRgb, kYellow, kCyan, kYellowAndCyan };

    void computeTargetMatrix();
    void computeGamutPolygons();
    void cacheConversionInputs();

    template <bool kCyan, bool kYellow>
    LaserDrive xyzToLaserOn(const Vec3& xyz) const;
    // Inline: defined beside the conversion and used only there.
    inline DriveLevels yellowLevels(const Vec3& xyz) const;
    template <size_t N>
    inline bool mapInto(const Vec3& xyz, const GamutPolygon<N>& polygon, Vec3& mapped,
                        Chromaticity& c) const;
    Vec3 moveIntoGamut(const Vec3& xyz, Chromaticity c,
                       std::span<const Chromaticity> polygon) const;

    std::array<int32_t, 3> rgbWavelengths_{};
    int32_t yellowWavelength_ = 0;
    int32_t cyanWavelength_ = 0;
    std::array<double, 3> rgbPowers_{};
    double yellowPower_ = 0.0;
    double cyanPower_ = 0.0;
    Vec3 whiteXyz_ = kD65Xyz;
    Chromaticity whiteChromaticity_;
    std::array<double, 9> targetPrimaries_{};
    Matrix3 targetMatrix_{};
    GamutPolygon<3> gamutPolygonRgb_;
    GamutPolygon<4> gamutPolygonRgbc_;
    Matrix3 matrixRgb_{};
    Matrix3 matrixYgb_{};
    Matrix3 matrixBgc_{};

    // Worked out by setup from the stored inputs, for the per-sample conversion.
    ConversionPath path_ = ConversionPath::kRgb;
    Vec3 faintWhite_{};      // what rgbToXyz gives for anything darker than 0.001
    DiodePowers rgbShares_;  // the powers each path divides by, in its matrix's order
    DiodePowers ygbShares_;
    DiodePowers bgcShares_;
    Chromaticity greenChromaticity_;  // of the green and blue diodes, for the cyan side test
    Chromaticity blueChromaticity_;
};

}  // namespace qv::laser
