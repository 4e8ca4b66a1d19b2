// The polyline sampler: turns a polyline into laser samples. Its points become samples with
// corner holds, the runs between corners are resampled at the step size, closed shapes
// overlap their start, and holds are expanded into copies with the corner power reduction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "color_calibration.h"
#include "laser_parameters.h"
#include "laser_polyline.h"
#include "laser_sample.h"

namespace qv::laser {

class PolylineSampler {
  public:
    // The settings of the frame being made; calibration (may be null when colour conversion
    // is off) must outlive the frame.
    void setSettings(const LaserParameters& p, const ColorCalibration* colorCalibration);
    const LaserParameters& settings() const { return params; }

    // The drawn samples of a line at DGC level `level`: its resampled path, holds expanded.
    std::vector<LaserSample> sampleLine(const LaserPolyline& line, int32_t level);
    // One sample per point, with its corner hold, replacing what out held.
    void pointSamples(const LaserPolyline& line, int32_t level,
                      std::vector<LaserSample>& out) const;
    int32_t cornerHoldSamples(float angle, const LaserPoint& point) const;
    static float curveLookup(const std::vector<float>& curve, float t);
    // Appends the samples resampled between corners at `step` (scaled by each run's factor).
    void resampleAtCorners(const std::vector<LaserSample>& samples, double step,
                           std::vector<LaserSample>& out);
    // Appends the samples spread evenly along a run, its ends too when withEnds; `pathSize`
    // samples of the path come before them, which bounds how many one frame may hold.
    template <class Out>
    void arcSample(std::span<const LaserSample> run, double step, bool withEnds, Out& out,
                   std::size_t pathSize);
    void addClosedOverlap(std::vector<LaserSample>& path, double step, double overlap) const;
    // Appends each sample's hold as copies, the power reduced in the middle of corner holds;
    // `counted` samples of the frame come before out's end.
    template <class Out>
    void expandHolds(std::span<const LaserSample> samples, Out& out, std::size_t counted) const;

    // The frame builder's steps of one line: prepareDrawn makes what the line's drawn samples
    // come from and returns its first sample (null when it draws nothing); appendDrawn then
    // appends the drawn samples, the same as sampleLine gives.
    const LaserSample* prepareDrawn(const LaserPolyline& line, int32_t level);
    template <class Out>
    void appendDrawn(const LaserPolyline& line, Out& out);
    // The first output sample that expandHolds makes of s.
    LaserSample firstHoldCopy(const LaserSample& s);

  private:
    // The resampled path of a polyline before its holds are expanded, in scratch storage.
    const std::vector<LaserSample>& samplePath(const LaserPolyline& line, int32_t level);

    LaserParameters params;
    const ColorCalibration* calibration = nullptr;
    // From the settings: the full-power copies at the start and the end of a corner hold,
    // and the most samples one frame may hold.
    int32_t holdPre = 0;
    int32_t holdPost = 0;
    int64_t frameLimit = 0;

    // Working storage reused from line to line, so a steady stream does not allocate.
    std::vector<double> arcLengths;
    std::vector<LaserSample> pointScratch;
    std::vector<LaserSample> pathScratch;
    std::vector<LaserSample> holdScratch;
};

}  // namespace qv::laser
