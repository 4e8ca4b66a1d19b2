#include "laser_output/engine/polyline_sampler.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/laser_path_engine.h"
#include "laser_output/engine/sample_count.h"
#include "laser_output/engine/sample_tally.h"

namespace qv::laser {

void PolylineSampler::setSettings(const LaserParameters& p, const ColorCalibration* calibration) {
    params = p;
    colorCalibration = calibration;
    holdPre = msToSampleCount(params.powerReducePreDelay, params.outputRate);
    holdPost = msToSampleCount(params.powerReducePostDelay, params.outputRate);
    frameLimit = sampleCountLimit(params.outputRate);
}

std::vector<LaserSample> PolylineSampler::sampleLine(const LaserPolyline& line, int32_t level) {
    std::vector<LaserSample> result;
    if (startLine(line, level))
        continueLine(result, SIZE_MAX);
    return result;
}

LaserSample PolylineSampler::firstHoldCopy(const LaserSample& s) {
    holdScratch.clear();
    expandHolds(std::span<const LaserSample>(&s, 1), holdScratch, 0);
    return holdScratch.front();
}

namespace {

// Angle at p between the way in and the way out: 180 running straight on, 0 turning back.
float cornerAngle(const LaserPoint& p, const LaserPoint& previous, const LaserPoint& next) {
    const float ax = p.x - previous.x;
    const float ay = p.y - previous.y;
    const float bx = p.x - next.x;
    const float by = p.y - next.y;
    const float lengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (lengths == 0.0f)
        return 180.0f;
    // A turn-back corner can round the cosine just past -1; acos would then give NaN.
    const float cosine = std::clamp((ax * bx + ay * by) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) / 3.1415927f * 180.0f;
}

bool isCornerPoint(const PointAttributes& a) {
    return !a.has(CornerAttribute) || a.get(CornerAttribute, 0.0f) > 0.0f;
}

double stepFactorOf(const PointAttributes& a) {
    return a.has(StepSizeFactorAttribute)
               ? std::clamp(static_cast<double>(a.get(StepSizeFactorAttribute, 1.0f)), 0.01, 1.0)
               : 1.0;
}

// Samples at each end of a closed path of `size` that the overlap retraces; 0 for none.
int64_t overlapCount(int64_t size, double step, double overlap) {
    // Negative and NaN overlaps mean none.
    if (!(overlap >= 0.00001) || size <= 4)
        return 0;
    const double o = std::min(overlap, static_cast<double>(size - 1) * step * 0.5);
    return saturatingCount(std::ceil(o / step), size - 1);
}

}  // namespace

void PolylineSampler::pointSamples(const LaserPolyline& line, int32_t level,
                                   std::vector<LaserSample>& result) const {
    const std::size_t n = line.points.size();
    result.clear();
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        result.push_back(pointSample(line, i, level));
}

LaserSample PolylineSampler::pointSample(const LaserPolyline& line, std::size_t i,
                                         int32_t level) const {
    const std::vector<LaserPoint>& pts = line.points;
    const std::size_t n = pts.size();
    const LaserPoint& p = pts[i];
    // A closed line of fewer than two points has no other neighbour than itself.
    const LaserPoint& previous = i > 0 ? pts[i - 1] : (line.closed && n >= 2 ? pts[n - 2] : p);
    const LaserPoint& next = i + 1 < n ? pts[i + 1] : (line.closed && n >= 2 ? pts[1] : p);

    const PointAttributes a = line.attributesOf(i);
    const bool isCorner = isCornerPoint(a);
    int32_t holdCount = 1;
    if (isCorner) {
        const bool openEnd = !line.closed && (i == 0 || i + 1 == n);
        const float angle = openEnd ? 180.0f : cornerAngle(p, previous, next);
        holdCount = cornerHoldSamples(angle, a);
    }

    const float brush = std::clamp(a.get(BrushAttribute, 0.0f), 0.0f, 1.0f);
    LaserColor color{p.r, p.g, p.b, 0.0f, 0.0f, brush};
    if (params.colorConversion && !counting) {
        const DriveLevels levels =
            colorCalibration->xyzToLaser(colorCalibration->rgbToXyz(p.r, p.g, p.b)).levels;
        color = {colorValueOf(levels.red),    colorValueOf(levels.green), colorValueOf(levels.blue),
                 colorValueOf(levels.yellow), colorValueOf(levels.cyan),  brush};
    }
    if (params.debugBlanking)
        color = {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};

    LaserSample s(p.x, p.y, level, color, holdCount, stepFactorOf(a));
    s.isCorner = isCorner;
    s.cornerPowerReduce = a.get(CornerPowerReduceAttribute, 0.0f);
    return s;
}

int32_t PolylineSampler::cornerHoldSamples(float angle, const PointAttributes& attributes) const {
    const float add = attributes.get(CornerHoldAddAttribute, 0.0f);
    const float factor = attributes.get(CornerHoldLookupFactorAttribute, 1.0f);
    const float c = curveLookup(params.cornerHoldCurve, 1.0f - angle / 180.0f);
    const float ms = (static_cast<float>(params.minCornerHold) * (1.0f - c) +
                      static_cast<float>(params.maxCornerHold) * c) *
                         factor +
                     add;
    return std::max(msToSampleCount(ms, params.outputRate), 1);
}

float PolylineSampler::curveLookup(std::span<const float> curve, float t) {
    if (std::isnan(t))
        t = 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    if (curve.empty())
        return t;
    const float position = static_cast<float>(curve.size() - 1) * t;
    // The product can round past the last entry for very long curves.
    const std::size_t i = std::min(static_cast<std::size_t>(position), curve.size() - 1);
    return curve[i];
}

namespace {

// Whether a run of this length is one step: some length but no longer than a step, where
// length / step lies in (0, 1] and cannot underflow, so its ceiling is 1 without the division,
// which the scan of a line of many corners would otherwise take at every point. Such a run
// makes no new samples.
// The tests are joined without branches, so that a loop of them can be vectorised.
bool isOneStep(double length, double step) {
    return (length > 0.0) & (length <= step) & (length >= step * 0x1p-900) &
           (std::fabs(length) <= DBL_MAX);
}

// Points whose segment lengths the scan works out at a time.
constexpr std::size_t kScanBlock = 256;

// The lengths of the count segments that end at points 1..count of pts, in a plain loop the
// compiler can vectorise; each is the one square root the scan would take of it. This loop and
// the scan's other plain ones are unrolled: their counting is a good part of their work.
void segmentLengths(const LaserPoint* pts, std::size_t count, double* lengths) {
    _Pragma("GCC unroll 4") for (std::size_t k = 0; k < count; ++k) {
        const double dx = static_cast<double>(pts[k + 1].x) - static_cast<double>(pts[k].x);
        const double dy = static_cast<double>(pts[k + 1].y) - static_cast<double>(pts[k].y);
        lengths[k] = std::sqrt(dx * dx + dy * dy);
    }
}

// Whether each of count lengths is one step. The others are counted in a double (exactly: a
// block is small), the form of this loop that the compiler vectorises.
bool allOneStep(const double* lengths, std::size_t count, double step) {
    double others = 0.0;
    _Pragma("GCC unroll 4") for (std::size_t k = 0; k < count; ++k) {
        others += isOneStep(lengths[k], step) ? 0.0 : 1.0;
    }
    return others == 0.0;
}

}  // namespace

PolylineSampler::RunCounts PolylineSampler::runCounts(double length, double step,
                                                      std::size_t pathSize) const {
    // A non-finite length makes no samples; a huge count stops at what one frame may hold.
    const int64_t limit = frameLimit;
    const double steps = isOneStep(length, step) ? 1.0
                         : std::isfinite(length) ? std::ceil(length / step)
                                                 : 0.0;
    const int64_t m = saturatingCount(steps, limit + 1);
    const int64_t room = std::max<int64_t>(0, limit - static_cast<int64_t>(pathSize));
    return {m, std::max<int64_t>(0, std::min(m - 1, room))};
}

double PolylineSampler::addArcLengths(std::span<const LaserSample> run) {
    const std::size_t n = run.size();
    std::vector<double>& u = arcLengths;
    u.resize(n);
    u[0] = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
        const double dx = static_cast<double>(run[k].x) - run[k - 1].x;
        const double dy = static_cast<double>(run[k].y) - run[k - 1].y;
        u[k] = u[k - 1] + std::sqrt(dx * dx + dy * dy);
    }
    return u[n - 1];
}

void PolylineSampler::startRun(std::span<const LaserSample> run, double length, RunCounts counts) {
    if (std::fabs(length) >= 0.00001) {
        for (double& v : arcLengths)
            v /= length;
    }
    runSamples = run;
    runSteps = static_cast<double>(counts.steps);
    runNewSamples = counts.newSamples;
    runSegment = 0;
    runNext = 1;
}

template <class Out>
void PolylineSampler::arcSample(std::span<const LaserSample> run, double step, bool withEnds,
                                Out& out, std::size_t pathSize) {
    const std::size_t n = run.size();
    if (n < 2) {
        for (const LaserSample& s : run)
            out.push_back(s);
        return;
    }
    // The run prepared here is not the line's.
    preparedRun = kNoRun;
    const double length = addArcLengths(run);
    const RunCounts counts = runCounts(length, step, pathSize);
    startRun(run, length, counts);
    const int64_t newSamples = counts.newSamples;
    reserveFor(out, static_cast<std::size_t>(newSamples) + 2);
    if (withEnds && out.empty())
        out.push_back(run[0]);
    sampleRun(1, newSamples, out);
    if (withEnds)
        out.push_back(run[n - 1]);
}

template <class Out>
void PolylineSampler::sampleRun(int64_t first, int64_t last, Out& out) {
    const std::span<const LaserSample> run = runSamples;
    const std::size_t n = run.size();
    const std::vector<double>& u = arcLengths;
    const int64_t newSamples = runNewSamples;
    if (last < first)
        return;
    reserveFor(out, static_cast<std::size_t>(last - first + 1));
    // The segment search only walks forward; a sample before the last one starts it afresh.
    if (first < runNext)
        runSegment = 0;
    // τ only grows, so each segment in turn takes the samples up to its end, with what is
    // constant along it worked out once.
    const double total = runSteps;
    const bool interpolate = params.interpolateColors;
    std::size_t k = runSegment;
    int64_t j = first;
    while (j <= last) {
        // Without normalised positions (a run shorter than 0.00001) the search would walk
        // past the end; it stops at the last segment.
        const double tauFirst = static_cast<double>(j) / total;
        while (k + 2 < n && tauFirst > u[k + 1])
            ++k;
        const bool lastSegment = k + 2 >= n;
        const double u0 = u[k];
        const double u1 = u[k + 1];
        const double du = u1 - u0;
        const bool flat = std::fabs(du) < 0.00001;
        const LaserSample& a = run[k];
        const LaserSample& b = run[k + 1];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const LaserColor& c = a.color;
        // lerp's b - a, taken once.
        const LaserColor dc{b.color.r - c.r,       b.color.g - c.g,
                            b.color.b - c.b,       b.color.yellow - c.yellow,
                            b.color.cyan - c.cyan, b.color.brush - c.brush};
        // The segment takes every sample whose τ is not past its end: from an estimate, the
        // exact divisions decide.
        int64_t end = newSamples;
        if (!lastSegment) {
            const double estimate = u1 * total;
            end = estimate >= static_cast<double>(newSamples) ? newSamples
                  : estimate > static_cast<double>(j)         ? static_cast<int64_t>(estimate)
                                                              : j;
            while (end < newSamples && static_cast<double>(end + 1) / total <= u1)
                ++end;
            while (end > j && static_cast<double>(end) / total > u1)
                --end;
        }
        end = std::min(end, last);
        const std::size_t count = static_cast<std::size_t>(end - j + 1);
        if (flat) {
            appendAlong(out, a, dx, dy, dc, interpolate, count, [](std::size_t) { return 0.0f; });
        } else {
            // j counted in double as well, exact as j stays far below 2^53; the offset fits
            // 32 bits, as a run holds no more samples than one frame.
            const double jd = static_cast<double>(j);
            appendAlong(out, a, dx, dy, dc, interpolate, count, [=](std::size_t q) {
                return static_cast<float>(
                    ((jd + static_cast<double>(static_cast<int32_t>(q))) / total - u0) / du);
            });
        }
        j = end + 1;
    }
    runSegment = k;
    runNext = j;
}

float PolylineSampler::overlapFade(int64_t i, int64_t k) const {
    return curveLookup(params.brightnessCurve, static_cast<float>(i) / static_cast<float>(k));
}

namespace {

// Whether a corner's power reduction leaves its copies as they are: without reduction the
// factor is 1 wherever the curve is finite, and 1 changes no colour value but a NaN's bits.
bool keepsColor(float reduce, std::span<const float> curve, const LaserColor& c, int64_t span) {
    if (reduce != 0.0f || std::isnan(c.r + c.g + c.b + c.yellow + c.cyan))
        return false;
    // Checking a curve longer than the stretch would cost more than the scaling it saves.
    return static_cast<int64_t>(curve.size()) <= span &&
           std::all_of(curve.begin(), curve.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

template <class Out>
void PolylineSampler::expandHolds(std::span<const LaserSample> samples, Out& out,
                                  std::size_t counted) const {
    const std::size_t initial = out.size();
    const int32_t pre = holdPre;
    const int32_t post = holdPost;
    const int64_t limit = frameLimit;
    reserveFor(out, samples.size());
    std::size_t i = 0;
    while (i < samples.size()) {
        // Samples that stand for one output sample and are not corners are copied as a run.
        std::size_t end = i;
        while (end < samples.size() && samples[end].holdCount <= 1 && !samples[end].isCorner)
            ++end;
        if (end > i) {
            appendRun(out, samples.subspan(i, end - i));
            i = end;
            continue;
        }
        const LaserSample& s = samples[i++];
        // Every sample shows at least once; its hold stops at what one frame may hold.
        const int64_t used = static_cast<int64_t>(counted + (out.size() - initial));
        const int64_t room = std::max<int64_t>(1, limit - used);
        const int64_t count = std::min<int64_t>(std::max(s.holdCount, 1), room);
        const std::size_t first = out.size();
        appendCopies(out, s, static_cast<std::size_t>(count));
        if (!s.isCorner)
            continue;
        const int64_t d = std::max<int64_t>(0, int64_t{s.holdCount} - post - pre);
        const int64_t begin = std::max<int64_t>(pre, 0);
        const int64_t stop = std::min<int64_t>(pre + d, count);
        if (keepsColor(s.cornerPowerReduce, params.powerReduceCurve, s.color, stop - begin))
            continue;
        for (int64_t q = begin; q < stop; ++q) {
            const float f =
                std::clamp(static_cast<float>(q - pre) / static_cast<float>(d), 0.0f, 1.0f);
            const float g = curveLookup(params.powerReduceCurve, f);
            const float e = s.cornerPowerReduce;
            // A strength above 1 would turn the factor negative and the colour into a fake
            // frame marker; a factor above 1 (negative strength) stays.
            scaleColor(out, first + static_cast<std::size_t>(q),
                       std::max(0.0f, g * e + (1.0f - e)));
        }
    }
}

const LaserSample* PolylineSampler::startLine(const LaserPolyline& line, int32_t level,
                                              bool sameLines) {
    progress = LineProgress{};
    progress.line = &line;
    progress.level = level;
    preparedRun = kNoRun;
    pointWindow.clear();
    windowStart = 0;
    if (line.points.empty())
        return nullptr;
    if (!sameLines || scannedLine != &line || !(scannedStep == params.stepSize) ||
        scannedLimit != frameLimit) {
        scanRuns(line);
    }

    // A closed line retraces the end of its path before it and its start after it. Its overlap
    // needs the path's size, unless the path is long enough that its size does not bound the
    // overlap; then, when no run can reach what one frame may hold, the end of the path is made
    // from its last runs and the rest is scanned as it is made, as an open line's is. Otherwise
    // the whole line is scanned as it starts.
    int64_t k = 0;
    if (line.closed) {
        scanThrough(1);
        k = scanDone ? -1 : overlapOfLongPath();
        progress.endFirst = k > 0 && runsStayWithinFrame(line) && makePathEnd(k - 1);
        if (k < 0 || (k > 0 && !progress.endFirst)) {
            scanThrough(INT64_MAX);
            k = overlapCount(scannedPathSize, params.stepSize, params.closedShapeOverlap);
        }
    }
    progress.openEnd = !scanDone;
    setRanges(scanDone ? scannedPathSize : INT64_MAX, k);
    progress.next = progress.ranges[0].from;
    return findFirst();
}

void PolylineSampler::setRanges(int64_t pathSize, int64_t k) {
    LineProgress& at = progress;
    at.overlap = k;
    const bool known = pathSize != INT64_MAX;
    if (k > 0) {
        const PathRange end = at.endFirst ? PathRange{0, static_cast<int64_t>(pathEnd.size()), 0}
                                          : PathRange{pathSize - k, pathSize - 1, 0};
        at.ranges = {end, PathRange{0, pathSize, k - 1},
                     PathRange{1, k, known ? k - 1 + pathSize : INT64_MAX}};
        at.rangeCount = 3;
        at.overlappedSize = known ? pathSize + 2 * k - 2 : INT64_MAX;
        at.fade = params.debugBlanking ? 0 : k;
    } else {
        at.ranges[0] = PathRange{0, pathSize, 0};
        at.rangeCount = 1;
        at.overlappedSize = pathSize;
    }
}

int64_t PolylineSampler::overlapOfLongPath() const {
    const double step = params.stepSize;
    const double overlap = params.closedShapeOverlap;
    // None at all, whatever the size.
    if (!(overlap >= 0.00001))
        return 0;
    // The path holds at least the samples scanned so far: with enough of them, neither half the
    // path's length nor its size bounds the overlap's count (overlapCount), whatever comes after.
    const int64_t least = scannedPathSize;
    const double steps = std::ceil(overlap / step);
    if (least <= 4 || !(static_cast<double>(least - 1) * step * 0.5 >= overlap) ||
        !(steps <= static_cast<double>(least - 1))) {
        return -1;
    }
    return static_cast<int64_t>(steps);
}

bool PolylineSampler::runsStayWithinFrame(const LaserPolyline& line) {
    if (scannedWithinFrame)
        return *scannedWithinFrame;
    // A segment's |dx| + |dy| is at least its length. The |dx| and the |dy| are added up apart,
    // in four sums each that need not wait for each other, each point read once: a loop the
    // compiler runs on x and y together.
    const LaserPoint* const pts = line.points.data();
    const std::size_t n = line.points.size();
    std::array<double, 8> sums{};
    double px = pts[0].x;
    double py = pts[0].y;
    std::size_t i = 1;
    for (; i + 4 <= n; i += 4) {
        for (std::size_t j = 0; j < 4; ++j) {
            const double x = pts[i + j].x;
            const double y = pts[i + j].y;
            sums[2 * j] += std::fabs(x - px);
            sums[2 * j + 1] += std::fabs(y - py);
            px = x;
            py = y;
        }
    }
    for (; i < n; ++i) {
        const double x = pts[i].x;
        const double y = pts[i].y;
        sums[0] += std::fabs(x - px);
        sums[1] += std::fabs(y - py);
        px = x;
        py = y;
    }
    double length = 0.0;
    for (const double sum : sums)
        length += sum;
    double smallestFactor = 1.0;
    for (const PointAttributes& a : line.attributes)
        smallestFactor = std::min(smallestFactor, stepFactorOf(a));
    // The path is its first point and, for each of fewer runs than points, at most its length
    // over its step plus one; the rounding of lengths and steps is far within the room left. A
    // length that is not finite fails.
    const double most =
        static_cast<double>(n) + 1.0 + length / (params.stepSize * smallestFactor) * 1.001;
    scannedWithinFrame = most < static_cast<double>(frameLimit);
    return *scannedWithinFrame;
}

double PolylineSampler::lengthOf(const LaserPolyline& line, std::size_t first, std::size_t last) {
    std::array<double, kScanBlock> segment;
    double length = 0.0;
    for (std::size_t i = first; i < last;) {
        const std::size_t count = std::min(kScanBlock, last - i);
        segmentLengths(line.points.data() + i, count, segment.data());
        for (std::size_t k = 0; k < count; ++k)
            length += segment[k];
        i += count;
    }
    return length;
}

bool PolylineSampler::makePathEnd(int64_t count) {
    const LaserPolyline& line = *progress.line;
    const std::size_t n = line.points.size();
    pathEnd.clear();
    endRuns.clear();
    // From the final point back: each run gives its new samples, its last ones first, and then
    // the point it starts at.
    int64_t need = count;
    std::size_t last = n - 1;
    while (need > 0) {
        if (last == 0)
            return false;
        std::size_t first = last - 1;
        while (first > 0 && !isCornerPoint(line.attributesOf(first)))
            --first;
        if (n - 1 - first > static_cast<std::size_t>(kScanAhead))
            return false;
        // No run reaches the frame's limit, so a run's counts are its own.
        const double step = params.stepSize * stepFactorOf(line.attributesOf(first));
        const int64_t newSamples = runCounts(lengthOf(line, first, last), step, 0).newSamples;
        const int64_t take = std::min(need, newSamples);
        need -= take;
        const bool withFirst = need > 0;
        need -= withFirst ? 1 : 0;
        endRuns.push_back({first, last, newSamples - take + 1, newSamples, withFirst});
        last = first;
    }
    for (auto run = endRuns.rbegin(); run != endRuns.rend(); ++run) {
        if (run->withFirst)
            pathEnd.push_back(linePoints(run->first, run->first).front());
        if (run->from <= run->newSamples) {
            prepareRunOf(run->first, run->last, 0);
            sampleRun(run->from, run->newSamples, pathEnd);
        }
    }
    // The run prepared is none of the line's.
    preparedRun = kNoRun;
    return true;
}

// A path's size stops at what one frame may hold plus one sample per point, which a run's
// 32-bit index holds for any line of a SOP's 32-bit point count.
static_assert(kMaxCountSeconds * kFastestOutputRate < int64_t{INT32_MAX});

void PolylineSampler::scanRuns(const LaserPolyline& line) {
    runs.clear();
    // Never more runs than points: one allocation, and no copies as it grows.
    runs.reserve(line.points.size());
    scannedLine = &line;
    scannedStep = params.stepSize;
    scannedLimit = frameLimit;
    scannedWithinFrame.reset();
    scannedPathSize = 1;
    scanNext = 1;
    scanLength = 0.0;
    scanRunStep = params.stepSize * stepFactorOf(line.attributesOf(0));
    scanDone = line.points.size() <= 1;
}

void PolylineSampler::scanThrough(int64_t index) {
    if (scanDone || scannedPathSize > index)
        return;
    // Ahead of what is asked, so that the scan's own cost per call stays small.
    const int64_t through = index > INT64_MAX - kScanAhead ? INT64_MAX : index + kScanAhead;
    if (scannedLine->attributes.empty()) {
        // Every point a corner, every step factor 1.
        scanRunsOf(*scannedLine, through, [](std::size_t) { return PointAttributes(); });
    } else {
        const PointAttributes* const attributes = scannedLine->attributes.data();
        scanRunsOf(*scannedLine, through, [attributes](std::size_t i) { return attributes[i]; });
    }
}

template <class AttributesOf>
void PolylineSampler::scanRunsOf(const LaserPolyline& line, int64_t through,
                                 AttributesOf attributesOf) {
    const LaserPoint* const pts = line.points.data();
    const std::size_t n = line.points.size();
    // Every point a corner, as in most geometry: each run is one segment, and its step is
    // the one of the whole line.
    const bool allCorners = line.attributes.empty();
    // The runs between corners and the size of the path: its first point, then each run's
    // new samples and its last point. Lengths add up as the resampler adds them, in order; a
    // run's step is taken at its first point.
    int64_t pathSize = scannedPathSize;
    double step = scanRunStep;
    double length = scanLength;
    std::size_t i = scanNext;
    std::array<double, kScanBlock> segment;
    bool reached = false;
    while (i < n && !reached) {
        const std::size_t count = std::min(kScanBlock, n - i);
        segmentLengths(pts + i - 1, count, segment.data());
        // Room for a run at every point of the block, written through a plain pointer: no
        // capacity check per point, and nothing in the loop the compiler cannot see through.
        const std::size_t made = runs.size();
        runs.resize(made + count);
        Run* const first = runs.data() + made;
        Run* out = first;
        const std::size_t end = i + count;
        // A block of corners whose segments are each one step long makes a run at every point
        // and no new samples: its runs are counted off at once, when the scan is not to stop
        // within it. Lengths do not carry from one such run to the next.
        if (allCorners && pathSize + static_cast<int64_t>(count) <= through &&
            allOneStep(segment.data(), count, step)) {
            _Pragma("GCC unroll 4") for (std::size_t k = 0; k < count; ++k) {
                first[k] = {static_cast<uint32_t>(i + k),
                            static_cast<uint32_t>(pathSize + static_cast<int64_t>(k))};
            }
            pathSize += static_cast<int64_t>(count);
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            length += segment[i + count - end];
            const PointAttributes a = attributesOf(i);
            if (!isCornerPoint(a) && i != n - 1)
                continue;
            const int64_t added =
                isOneStep(length, step)
                    ? 0
                    : runCounts(length, step, static_cast<std::size_t>(pathSize)).newSamples;
            *out++ = {static_cast<uint32_t>(i), static_cast<uint32_t>(pathSize)};
            pathSize += added + 1;
            step = params.stepSize * stepFactorOf(a);
            length = 0.0;
            if (pathSize > through) {
                ++i;
                reached = true;
                break;
            }
        }
        runs.resize(made + static_cast<std::size_t>(out - first));
    }
    scanNext = i;
    scanLength = length;
    scanRunStep = step;
    scannedPathSize = pathSize;
    scanDone = i >= n;
}

const LaserSample* PolylineSampler::findFirst() {
    LineProgress& at = progress;
    if (at.endFirst) {
        // The path's end, or, when the overlap retraces none of it, its final point.
        at.first = !pathEnd.empty()
                       ? pathEnd.front()
                       : linePoints(at.line->points.size() - 1, at.line->points.size() - 1).front();
        if (at.fade > 0)
            at.first.color.scale(overlapFade(0, at.fade));
        return &at.first;
    }
    const PathPiece piece = locate(at.next, true);
    if (piece.point) {
        at.first = *piece.point;
    } else {
        pathScratch.clear();
        sampleRun(piece.sample, piece.sample, pathScratch);
        at.first = pathScratch.front();
    }
    if (at.fade > 0)
        at.first.color.scale(overlapFade(0, at.fade));
    return &at.first;
}

void PolylineSampler::countOnly(bool on) {
    if (on == counting)
        return;
    counting = on;
    // The point samples made so far have the other colours.
    pointWindow.clear();
    windowStart = 0;
    preparedRun = kNoRun;
}

PolylineSampler::PathPiece PolylineSampler::locate(int64_t index, bool seek) {
    LineProgress& at = progress;
    if (index == 0) {
        at.run = 0;
        return {linePoints(0, 0).data(), 0, 1};
    }
    scanThrough(index);
    // Runs cover the path from index 1 on, each up to its last point.
    if (seek) {
        const auto after =
            std::upper_bound(runs.begin(), runs.end(), index,
                             [](int64_t i, const Run& run) { return i < int64_t{run.pathIndex}; });
        at.run = static_cast<std::size_t>(after - runs.begin()) - 1;
    }
    while (runs[at.run].pathIndex + newSamplesOf(at.run) < index)
        ++at.run;
    const Run& run = runs[at.run];
    const int64_t lastIndex = run.pathIndex + newSamplesOf(at.run);
    if (index < lastIndex) {
        prepareRun(at.run);
        return {nullptr, index - run.pathIndex + 1, lastIndex - index};
    }
    return {linePoints(run.last, run.last).data(), 0, 1};
}

std::span<const LaserSample> PolylineSampler::linePoints(std::size_t first, std::size_t last) {
    if (first < windowStart || last >= windowStart + pointWindow.size()) {
        // Made a stretch at a time in one plain loop, not one by one as runs need them.
        const std::size_t n = progress.line->points.size();
        const std::size_t end = std::min(n, std::max(last + 1, first + kPointWindow));
        pointWindow.clear();
        // The run prepared reads the window.
        preparedRun = kNoRun;
        for (std::size_t i = first; i < end; ++i)
            pointWindow.push_back(pointSample(*progress.line, i, progress.level));
        windowStart = first;
    }
    return std::span<const LaserSample>(pointWindow.data() + (first - windowStart),
                                        last - first + 1);
}

void PolylineSampler::prepareRun(std::size_t r) {
    if (preparedRun == r)
        return;
    prepareRunOf(runFirst(r), runs[r].last, runs[r].pathIndex);
    preparedRun = r;
}

PolylineSampler::RunCounts PolylineSampler::prepareRunOf(std::size_t first, std::size_t last,
                                                         int64_t pathSize) {
    const std::span<const LaserSample> points = linePoints(first, last);
    // Added up as the scan added the run's length, so the counts come out as they did there.
    const double length = addArcLengths(points);
    const double step = params.stepSize * stepFactorOf(progress.line->attributesOf(first));
    const RunCounts counts = runCounts(length, step, static_cast<std::size_t>(pathSize));
    startRun(points, length, counts);
    return counts;
}

template <class Out>
bool PolylineSampler::continueLine(Out& out, std::size_t budget) {
    LineProgress& at = progress;
    const std::size_t start = out.size();
    while (at.range < at.rangeCount) {
        if (at.openEnd) {
            // The path ends where the scan of its points does.
            scanThrough(at.next);
            if (scanDone) {
                at.openEnd = false;
                setRanges(scannedPathSize, at.overlap);
            }
        }
        const PathRange& range = at.ranges[at.range];
        if (at.next >= range.to) {
            if (++at.range < at.rangeCount)
                at.next = at.ranges[at.range].from;
            at.seek = true;
            continue;
        }
        const std::size_t made = out.size() - start;
        if (made >= budget)
            return false;
        const int64_t position = range.position + (at.next - range.from);
        int64_t count = std::min<int64_t>(
            range.to - at.next,
            static_cast<int64_t>(std::min<std::size_t>(budget - made, SIZE_MAX / 2)));
        // A piece lies wholly inside or wholly outside each fade.
        const int64_t fadeOut = at.overlappedSize - at.fade;
        const bool faded = at.fade > 0 && (position < at.fade || position >= fadeOut);
        if (at.fade > 0 && position < at.fade)
            count = std::min(count, at.fade - position);
        else if (at.fade > 0 && position < fadeOut)
            count = std::min(count, fadeOut - position);

        // The end of a closed path made as it started, or a piece of the path.
        const bool fromEnd = at.endFirst && at.range == 0;
        PathPiece piece;
        if (!fromEnd) {
            piece = locate(at.next, at.seek);
            count = std::min(count, piece.count);
        }
        at.seek = false;
        const std::span<const LaserSample> end =
            fromEnd ? std::span<const LaserSample>(pathEnd).subspan(
                          static_cast<std::size_t>(at.next), static_cast<std::size_t>(count))
                    : std::span<const LaserSample>();
        const std::size_t before = out.size();
        if (faded) {
            pathScratch.clear();
            if (fromEnd)
                pathScratch.assign(end.begin(), end.end());
            else if (piece.point)
                pathScratch.push_back(*piece.point);
            else
                sampleRun(piece.sample, piece.sample + count - 1, pathScratch);
            for (int64_t q = 0; q < count; ++q) {
                const int64_t p = position + q;
                const int64_t i = p < at.fade ? p : at.overlappedSize - 1 - p;
                pathScratch[static_cast<std::size_t>(q)].color.scale(overlapFade(i, at.fade));
            }
            expandHolds(pathScratch, out, at.drawn);
        } else if (fromEnd) {
            expandHolds(end, out, at.drawn);
        } else if (piece.point) {
            expandHolds(std::span<const LaserSample>(piece.point, 1), out, at.drawn);
        } else {
            // New samples stand for one output sample each and go straight out.
            sampleRun(piece.sample, piece.sample + count - 1, out);
        }
        at.drawn += out.size() - before;
        at.next += count;
    }
    return true;
}

template bool PolylineSampler::continueLine(std::vector<LaserSample>&, std::size_t);
template bool PolylineSampler::continueLine(FrameChannels&, std::size_t);
template bool PolylineSampler::continueLine(SampleTally&, std::size_t);
template void PolylineSampler::arcSample(std::span<const LaserSample>, double, bool,
                                         std::vector<LaserSample>&, std::size_t);
template void PolylineSampler::arcSample(std::span<const LaserSample>, double, bool, FrameChannels&,
                                         std::size_t);
template void PolylineSampler::arcSample(std::span<const LaserSample>, double, bool, SampleTally&,
                                         std::size_t);
template void PolylineSampler::expandHolds(std::span<const LaserSample>, std::vector<LaserSample>&,
                                           std::size_t) const;
template void PolylineSampler::expandHolds(std::span<const LaserSample>, FrameChannels&,
                                           std::size_t) const;
template void PolylineSampler::expandHolds(std::span<const LaserSample>, SampleTally&,
                                           std::size_t) const;

}  // namespace qv::laser
