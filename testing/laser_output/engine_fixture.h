// Shared helpers of the engine tests: settings as the cook would fill them, geometry to make
// frames of, and output channels to stream into.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "laser_output/engine/geometry_source.h"
#include "laser_output/engine/laser_geometry.h"
#include "laser_output/engine/laser_path_engine.h"

namespace qv::laser {

// The operator's 1000-entry default corner-hold ramp: i / 500 up to 1.
std::vector<float> defaultCornerHoldCurve();

// 48 kHz, the default ramp and power curve {0}, both step sizes 0.125 (already scaled).
LaserParameters goldenParameters();

// Polylines through the given (x, y) points, white, no attributes.
LaserGeometry polylineGeometry(
    std::initializer_list<std::pair<std::vector<std::pair<float, float>>, bool>> lines);

// The same geometry for every frame.
class FixedGeometry final : public GeometrySource {
  public:
    // Never changed, so it keeps one version.
    explicit FixedGeometry(LaserGeometry g) : fixed(std::move(g)) {
        fixed.version = newGeometryVersion();
    }
    const LaserGeometry& geometry() override { return fixed; }

  private:
    LaserGeometry fixed;
};

std::unique_ptr<FixedGeometry> makeSop(LaserGeometry geometry);

LaserPolyline makePolyline(std::vector<std::pair<float, float>> points, bool closed);

// A fixed sequence of numbers from the generator's own bits, the same on every standard
// library, so randomized tests are repeatable everywhere.
class FixedRandom {
  public:
    explicit FixedRandom(uint64_t seed = 2024) : state(seed) {}
    // Uniform in lo..hi.
    float uniform(float lo, float hi);
    // 0..n-1.
    int below(int n) { return static_cast<int>(uniform(0.0f, static_cast<float>(n))) % n; }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }

  private:
    uint64_t state;
};

// Polylines, some closed, whose points lie inside the square, on or near its border, a little
// outside or anywhere up to the largest floats.
LaserGeometry hostileGeometry(FixedRandom& random, int lines);

// Output channel buffers by name, sized for one slice.
class StreamChannels {
  public:
    StreamChannels(std::vector<std::string> names, int samples);
    LaserPathEngine::ChannelMap map();
    const std::vector<float>& operator[](const std::string& name) const { return buffers.at(name); }

  private:
    std::map<std::string, std::vector<float>> buffers;
};

inline const std::vector<std::string> kRgbChannels{"x", "y", "r", "g", "b"};

}  // namespace qv::laser
