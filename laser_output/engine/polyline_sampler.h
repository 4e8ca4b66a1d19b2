// The polyline sampler: turns a polyline into laser samples. Its points become samples with
// corner holds, the runs between corners are resampled at the step size, closed shapes
// overlap their start, and holds are expanded into copies with the corner power reduction.
// A line is made in parts of bounded size, so that one long line never stalls a cook.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "laser_output/color/color_calibration.h"
#include "laser_output/engine/laser_parameters.h"
#include "laser_output/engine/laser_polyline.h"
#include "laser_output/engine/laser_sample.h"

namespace qv::laser {

class PolylineSampler {
  public:
    // The settings of the frame being made; calibration (may be null when colour conversion
    // is off) must outlive the frame.
    void setSettings(const LaserParameters& p, const ColorCalibration* colorCalibration);
    const LaserParameters& settings() const { return params; }
    const ColorCalibration* calibration() const { return colorCalibration; }

    // The drawn samples of a line at DGC level `level`: its resampled path, holds expanded.
    std::vector<LaserSample> sampleLine(const LaserPolyline& line, int32_t level);
    // Starts making the drawn samples of a line, which must outlive their making, and returns
    // the first sample of its path (null when it draws nothing), which the holds before it
    // need. With sameLines, the caller vouches that the line holds what it held when last
    // started here: then a line started before, at the same step size, is started without its
    // first pass over the points (a line counted, then made, or played again, or a frame made
    // of the same geometry as the one before).
    const LaserSample* startLine(const LaserPolyline& line, int32_t level, bool sameLines = false);
    // While on, samples are made only to be counted: their colours are not converted, which
    // changes no count.
    void countOnly(bool on);
    // Appends the started line's next drawn samples to out until out holds `budget` more or
    // the line ends; true at its end. Parts joined are the line made at once.
    template <class Out>
    bool continueLine(Out& out, std::size_t budget);

    // One sample per point, with its corner hold, replacing what out held.
    void pointSamples(const LaserPolyline& line, int32_t level,
                      std::vector<LaserSample>& out) const;
    int32_t cornerHoldSamples(float angle, const PointAttributes& attributes) const;
    static float curveLookup(std::span<const float> curve, float t);
    // Appends the samples spread evenly along a run, its ends too when withEnds; `pathSize`
    // samples of the path come before them, which bounds how many one frame may hold.
    template <class Out>
    void arcSample(std::span<const LaserSample> run, double step, bool withEnds, Out& out,
                   std::size_t pathSize);
    // Appends each sample's hold as copies, the power reduced in the middle of corner holds;
    // `counted` samples of the frame come before out's end.
    template <class Out>
    void expandHolds(std::span<const LaserSample> samples, Out& out, std::size_t counted) const;
    // The first output sample that expandHolds makes of s.
    LaserSample firstHoldCopy(const LaserSample& s);

  private:
    // A run of a line's path between two corners: it ends at point `last` and its first new
    // sample is at index pathIndex of the path. It starts where the run before ends (the first
    // at point 0); its new samples reach up to the next run's pathIndex, and its length and
    // steps are worked out again from its points when it is made. A long line has one run
    // per point, so they are kept this small; the SOP counts points and vertices in 32 bits.
    struct Run {
        uint32_t last = 0;
        uint32_t pathIndex = 0;
    };
    // Path indices from..to-1, which start at `position` in the path with its overlap.
    struct PathRange {
        int64_t from = 0;
        int64_t to = 0;
        int64_t position = 0;
    };
    // Where the line being made has got to.
    struct LineProgress {
        const LaserPolyline* line = nullptr;
        int32_t level = 1;
        // The samples of the path with the closed overlap on both ends.
        int64_t overlappedSize = 0;
        // A line whose path's end is not scanned yet: what needs the path's size (the end of
        // its range, the closed overlap after it) is INT64_MAX until the scan gets there.
        bool openEnd = false;
        // One more than the samples of the path that a closed overlap retraces at each end; 0
        // for none.
        int64_t overlap = 0;
        // Samples at each end of the overlapped path that fade in and out; 0 for none.
        int64_t fade = 0;
        // Whether the first range is pathEnd, the end of a closed path made as it started.
        bool endFirst = false;
        std::array<PathRange, 3> ranges{};
        std::size_t rangeCount = 0;
        std::size_t range = 0;
        // The next path index to make, and the run it lies in; seek: that run is to be found
        // afresh, as the next index has gone back to the start of another stretch of the path
        // (kept across parts: a part may end right there).
        int64_t next = 0;
        std::size_t run = 0;
        bool seek = false;
        // Drawn samples appended so far, which bound the holds.
        std::size_t drawn = 0;
        LaserSample first;
    };

    static constexpr std::size_t kNoRun = SIZE_MAX;

    LaserSample pointSample(const LaserPolyline& line, std::size_t i, int32_t level) const;
    // Counts of a run of arc length `length` at `step`: m steps, of which newSamples are made.
    struct RunCounts {
        int64_t steps = 0;
        int64_t newSamples = 0;
    };
    RunCounts runCounts(double length, double step, std::size_t pathSize) const;
    // The arc lengths along a run, from 0 at its start, into arcLengths; returns its length.
    double addArcLengths(std::span<const LaserSample> run);
    // Prepares a run, its arc lengths added up to `length`, for sampleRun.
    void startRun(std::span<const LaserSample> run, double length, RunCounts counts);
    // Appends the prepared run's new samples first..last (1-based, in order across calls).
    template <class Out>
    void sampleRun(int64_t first, int64_t last, Out& out);
    // Point samples first..last of the line being made, valid until the next call.
    std::span<const LaserSample> linePoints(std::size_t first, std::size_t last);
    // The point samples and arc lengths of run r of the line being made, unless made already.
    void prepareRun(std::size_t r);
    // What path index `index` of the line being made is: a point (valid until the next call)
    // or new sample `sample` of the current run, `count` of them from here to the run's end.
    // seek finds the run afresh; otherwise it lies at or after the current one.
    struct PathPiece {
        const LaserSample* point = nullptr;
        int64_t sample = 0;
        int64_t count = 0;
    };
    PathPiece locate(int64_t index, bool seek);
    // Starts the scan of a line for the runs between its corners and the size of its path.
    void scanRuns(const LaserPolyline& line);
    // Scans the line on until its runs reach past path index `index` or the line ends: an
    // open line is scanned as it is made, not all at once as its frame starts.
    void scanThrough(int64_t index);
    // The scan's loop up to path index `through`, with point i's attributes from
    // attributesOf(i).
    template <class AttributesOf>
    void scanRunsOf(const LaserPolyline& line, int64_t through, AttributesOf attributesOf);
    // Sets the ranges of the started line's path of pathSize (INT64_MAX while not known) with a
    // closed overlap of k.
    void setRanges(int64_t pathSize, int64_t k);
    // The closed overlap of the started line while its scan has not reached the end of its
    // path, which is then long enough that its size does not bound the overlap; -1 when it
    // does.
    int64_t overlapOfLongPath() const;
    // Whether no run of the line can reach what one frame may hold, however much of its path
    // comes before it: each run then makes the samples of its own length alone.
    bool runsStayWithinFrame(const LaserPolyline& line);
    // The path's last `count` samples before its final point into pathEnd, made from the
    // started line's last runs alone; false when they span more points than the scan runs
    // ahead, as a closed line of few corners may.
    bool makePathEnd(int64_t count);
    // The length of the line's run of points first..last, added up as the scan and the
    // resampling add it.
    static double lengthOf(const LaserPolyline& line, std::size_t first, std::size_t last);
    // Prepares the run of points first..last, `pathSize` samples of the path before it, for
    // sampleRun; its counts.
    RunCounts prepareRunOf(std::size_t first, std::size_t last, int64_t pathSize);
    // Makes the first sample of the started line's path, with its fade.
    const LaserSample* findFirst();
    // The first point of run r, and the new samples it makes.
    std::size_t runFirst(std::size_t r) const { return r == 0 ? 0 : runs[r - 1].last; }
    int64_t newSamplesOf(std::size_t r) const {
        const int64_t end = r + 1 < runs.size() ? runs[r + 1].pathIndex : scannedPathSize;
        return end - runs[r].pathIndex - 1;
    }
    // The brightness of the i-th sample from either end of k that a closed overlap fades.
    float overlapFade(int64_t i, int64_t k) const;

    LaserParameters params;
    const ColorCalibration* colorCalibration = nullptr;
    // From the settings: the full-power copies at the start and the end of a corner hold,
    // and the most samples one frame may hold.
    int32_t holdPre = 0;
    int32_t holdPost = 0;
    int64_t frameLimit = 0;
    bool counting = false;

    LineProgress progress;
    // The runs of the line scanned last so far, and what they were scanned for.
    std::vector<Run> runs;
    const LaserPolyline* scannedLine = nullptr;
    double scannedStep = 0.0;
    int64_t scannedLimit = 0;
    // Whether no run of the line scanned can reach what one frame may hold, once a closed
    // overlap has needed to know.
    std::optional<bool> scannedWithinFrame;
    // The path's size up to the end of the last run; its whole size once scanDone.
    int64_t scannedPathSize = 0;
    // Where the scan has got to: the next point, and the length and step of the run being
    // added up there.
    std::size_t scanNext = 0;
    double scanLength = 0.0;
    double scanRunStep = 0.0;
    bool scanDone = false;
    // Path samples the scan runs ahead of what is asked.
    static constexpr int64_t kScanAhead = 1024;
    // The run prepared for sampleRun: its samples, normalised arc lengths and counts.
    std::span<const LaserSample> runSamples;
    std::vector<double> arcLengths;
    double runSteps = 0.0;
    int64_t runNewSamples = 0;
    // The segment of the last sample made and the sample after it.
    std::size_t runSegment = 0;
    int64_t runNext = 1;
    // The line's run prepared for sampleRun, or kNoRun.
    std::size_t preparedRun = kNoRun;

    // Working storage reused from line to line, so a steady stream does not allocate.
    // Point samples of the line being made from windowStart on, at least kPointWindow of them
    // at a time while the line has them.
    static constexpr std::size_t kPointWindow = 256;
    std::vector<LaserSample> pointWindow;
    std::size_t windowStart = 0;
    std::vector<LaserSample> pathScratch;
    std::vector<LaserSample> holdScratch;
    // The end of a closed path that its overlap retraces first, made as the line started.
    std::vector<LaserSample> pathEnd;
    // The runs pathEnd is made of, last first: their points, the new samples it takes of them
    // (from `from` on) and whether it takes the point each starts at.
    struct EndRun {
        std::size_t first = 0;
        std::size_t last = 0;
        int64_t from = 0;
        int64_t newSamples = 0;
        bool withFirst = false;
    };
    std::vector<EndRun> endRuns;
};

}  // namespace qv::laser
