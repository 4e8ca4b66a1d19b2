#include "laser_output/engine/geometry_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

#include "laser_output/engine/laser_color.h"

namespace qv::laser {

namespace {

// Negative colours could add up to a fake frame marker; NaN and infinity would spread.
float readColor(float v) {
    return v > 0.0f ? std::min(v, kLargestColorValue) : 0.0f;
}

// A point as clipping carries it along: with its attributes, which border points inherit.
struct ReadPoint : LaserPoint {
    PointAttributes attributes;

    bool has(PointAttribute id) const { return attributes.has(id); }
    float get(PointAttribute id, float fallback) const { return attributes.get(id, fallback); }
};

bool isFinite(const LaserPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Whether q lies in the square, its border included; NaN does not. Read as bits, a float's
// magnitude orders as an integer and NaN lies above infinity, so both coordinates are tested at
// once, as the halves of one 64-bit word: a magnitude up to that of 1 is one that adding the
// rest of 2^31 to leaves below 2^31, and no half's sum carries into the other.
bool isInside(LaserGeometry::Point q) {
    const uint64_t bits = std::bit_cast<uint64_t>(q);
    constexpr uint64_t kMagnitudes = 0x7fffffff'7fffffffu;
    constexpr uint64_t kAboveOne = 0x7fffffff'7fffffffu - 0x3f800000'3f800000u;
    constexpr uint64_t kSigns = 0x80000000'80000000u;
    return (((bits & kMagnitudes) + kAboveOne) & kSigns) == 0;
}

bool isInside(const LaserPoint& p) {
    return isInside(LaserGeometry::Point{p.x, p.y});
}

class PrimitiveReader {
  public:
    PrimitiveReader(const LaserGeometry& geometry, bool interpolateColors)
        : geometry(geometry),
          interpolateColors(interpolateColors),
          numPoints(static_cast<int32_t>(geometry.points.size())) {
        for (int id = 0; id < PointAttributeCount; ++id) {
            const std::vector<float>& values = geometry.attributes[id];
            if (values.size() >= geometry.points.size() && !values.empty()) {
                attributes[id] = values.data();
                present[presentCount++] = id;
            }
        }
    }

    // The point of vertex i of primitive p; empty for a point index outside the SOP or a
    // position that is not finite.
    std::optional<ReadPoint> vertexPoint(const LaserGeometry::Polygon& prim, int32_t p,
                                         int32_t i) const {
        const int32_t k = geometry.vertices[prim.first + static_cast<std::size_t>(i)];
        if (k < 0 || k >= numPoints)
            return std::nullopt;
        ReadPoint point;
        fillPoint(point, &point.attributes, p, i, k);
        if (!isFinite(point))
            return std::nullopt;
        return point;
    }

    // Point k, vertex i of primitive p, with its colour, and its attributes when given.
    void fillPoint(LaserPoint& point, PointAttributes* pointAttributes, int32_t p, int32_t i,
                   int32_t k) const {
        point.x = geometry.points[static_cast<std::size_t>(k)].x;
        point.y = geometry.points[static_cast<std::size_t>(k)].y;
        const std::vector<LaserGeometry::Color>& colors = geometry.colors;
        if (!colors.empty()) {
            int32_t j = -1;
            switch (geometry.colorIndex) {
                case LaserGeometry::ColorIndex::Point:
                    j = k;
                    break;
                case LaserGeometry::ColorIndex::Vertex:
                    j = i;
                    break;
                case LaserGeometry::ColorIndex::Primitive:
                    j = p;
                    break;
            }
            if (j >= 0 && static_cast<std::size_t>(j) < colors.size()) {
                const LaserGeometry::Color& c = colors[static_cast<std::size_t>(j)];
                point.r = readColor(c.r);
                point.g = readColor(c.g);
                point.b = readColor(c.b);
            }
        }
        if (!pointAttributes)
            return;
        for (std::size_t a = 0; a < presentCount; ++a) {
            const int id = present[a];
            const float v = attributes[id][k];
            // A value that is not a number counts as missing.
            if (std::isfinite(v))
                (*pointAttributes)[id] = v;
        }
    }

    // Whether every vertex of the primitive is a point of the SOP inside the square, which
    // is read as one line without clipping.
    bool wholeInside(const LaserGeometry::Polygon& prim) const {
        const int32_t* const indices = geometry.vertices.data() + prim.first;
        const LaserGeometry::Point* const points = geometry.points.data();
        for (int32_t i = 0; i < prim.count; ++i) {
            const int32_t k = indices[i];
            if (k < 0 || k >= numPoints)
                return false;
            // NaN fails every comparison, so only finite positions pass.
            if (!isInside(points[k]))
                return false;
        }
        return true;
    }

    // A primitive of geometry with attributes whose vertices are all points inside the square.
    void readWholeInside(const LaserGeometry::Polygon& prim, int32_t p,
                         std::vector<LaserPolyline>& result) {
        LaserPolyline& line = newLine(result);
        line.closed = prim.closed;
        const std::size_t count = static_cast<std::size_t>(prim.count);
        // Each point written once, not first to its defaults and then to its values.
        std::vector<LaserPoint>& points = line.points;
        std::vector<PointAttributes>& pointAttributes = line.attributes;
        const std::size_t size = count + (prim.closed ? 1 : 0);
        points.reserve(size);
        pointAttributes.reserve(size);
        const int32_t* const indices = geometry.vertices.data() + prim.first;
        for (std::size_t i = 0; i < count; ++i) {
            LaserPoint point;
            PointAttributes a;
            fillPoint(point, &a, p, static_cast<int32_t>(i), indices[i]);
            pointAttributes.push_back(a);
            points.push_back(point);
        }
        if (prim.closed) {
            points.push_back(points.front());
            pointAttributes.push_back(pointAttributes.front());
        }
    }

    // A primitive of geometry without attributes, whose vertices are all points of the SOP
    // inside the square, read as one line in a single pass over them; false, keeping nothing,
    // at the first vertex that is not.
    bool readPlainWholeInside(const LaserGeometry::Polygon& prim, int32_t p,
                              std::vector<LaserPolyline>& result) {
        const std::size_t count = static_cast<std::size_t>(prim.count);
        LaserPolyline& line = reuseLine(result);
        line.closed = prim.closed;
        // Sized first, then written through a plain pointer: no capacity check per point. The
        // points the line held are kept by the resize, not set to defaults: each is written
        // whole below, and a line of the same size as at the last read needs no other pass.
        line.points.resize(count + (prim.closed ? 1 : 0));
        LaserPoint* const out = line.points.data();
        const int32_t* const indices = geometry.vertices.data() + prim.first;
        const LaserGeometry::Point* const positions = geometry.points.data();
        // A negative index, as unsigned, lies past every point.
        const uint32_t pointCount = static_cast<uint32_t>(numPoints);
        // Unrolled: the loop's own counting is a good part of the little it does per point.
        _Pragma("GCC unroll 8") for (std::size_t i = 0; i < count; ++i) {
            const uint32_t k = static_cast<uint32_t>(indices[i]);
            if (k >= pointCount) {
                --used;
                return false;
            }
            const LaserGeometry::Point q = positions[k];
            if (!isInside(q)) {
                --used;
                return false;
            }
            out[i] = LaserPoint{q.x, q.y};
        }
        // Colours in a pass of their own, which keeps the loop above free of their cases.
        if (!geometry.colors.empty()) {
            for (std::size_t i = 0; i < count; ++i)
                fillPoint(out[i], nullptr, p, static_cast<int32_t>(i), indices[i]);
        }
        if (prim.closed)
            out[count] = out[0];
        return true;
    }

    bool available() const { return numPoints > 0; }

    void readPrimitive(int32_t p, std::vector<LaserPolyline>& result) {
        const LaserGeometry::Polygon& prim = geometry.polygons[static_cast<std::size_t>(p)];
        if (prim.count <= 0)
            return;
        if (!keepsAttributes() && readPlainWholeInside(prim, p, result))
            return;
        if (keepsAttributes() && wholeInside(prim)) {
            readWholeInside(prim, p, result);
            return;
        }
        const std::size_t firstOut = used;
        out = &result;
        piece.clear();
        previousOutside = false;
        allInside = true;

        const std::optional<ReadPoint> vertex0 = vertexPoint(prim, p, 0);
        const bool vertex0Inside = vertex0 && isInside(*vertex0);
        for (int32_t i = 0; i < prim.count; ++i) {
            const std::optional<ReadPoint> v = i == 0 ? vertex0 : vertexPoint(prim, p, i);
            if (!v) {
                breakPiece();
            } else if (isInside(*v)) {
                addInside(*v);
            } else {
                addOutside(*v);
            }
        }
        if (prim.closed) {
            if (!vertex0) {
                breakPiece();
            } else if (vertex0Inside) {
                addInside(*vertex0);
            } else {
                addOutsideEnd(*vertex0);
            }
        }
        if (!piece.empty())
            finishPiece(prim.closed && allInside);

        if (prim.closed && vertex0Inside && used - firstOut >= 2) {
            // The last piece runs on into the first, which moves past the end with its storage.
            LaserPolyline& joined = result[used - 1];
            const LaserPolyline& head = result[firstOut];
            joined.closed = false;
            joined.points.insert(joined.points.end(), head.points.begin() + 1, head.points.end());
            if (keepsAttributes()) {
                joined.attributes.insert(joined.attributes.end(), head.attributes.begin() + 1,
                                         head.attributes.end());
            }
            const auto first = result.begin() + static_cast<std::ptrdiff_t>(firstOut);
            std::rotate(first, first + 1, result.begin() + static_cast<std::ptrdiff_t>(used));
            --used;
        }
    }

    // The lines read so far, at the front of the list; those after them are storage to reuse.
    std::size_t used = 0;

  private:
    // Whether the lines keep their points' attributes: only when the geometry has any.
    bool keepsAttributes() const { return presentCount > 0; }

    LaserPolyline& newLine(std::vector<LaserPolyline>& lines) {
        LaserPolyline& line = reuseLine(lines);
        line.points.clear();
        return line;
    }

    // The next line, its points left as they were for the caller to overwrite.
    LaserPolyline& reuseLine(std::vector<LaserPolyline>& lines) {
        if (used == lines.size())
            lines.emplace_back();
        LaserPolyline& line = lines[used++];
        line.closed = false;
        line.attributes.clear();
        return line;
    }

    void addPoint(LaserPolyline& line, const ReadPoint& point) const {
        line.points.push_back(point);
        if (keepsAttributes())
            line.attributes.push_back(point.attributes);
    }

    void finishPiece(bool closed) {
        LaserPolyline& line = newLine(*out);
        line.closed = closed;
        line.points.reserve(piece.size());
        for (const ReadPoint& point : piece)
            addPoint(line, point);
        piece.clear();
    }

    // A vertex that cannot be drawn ends the piece without a border point toward it.
    void breakPiece() {
        allInside = false;
        if (!piece.empty())
            finishPiece(false);
        previousOutside = false;
    }

    void addInside(const ReadPoint& v) {
        if (previousOutside) {
            piece.push_back(borderPoint(v, lastOutside, 1));
        }
        piece.push_back(v);
        previousOutside = false;
    }

    void addOutside(const ReadPoint& v) {
        addOutsideEnd(v);
        lastOutside = v;
        previousOutside = true;
    }

    // The two outside cases, without recording v as the last outside vertex.
    void addOutsideEnd(const ReadPoint& v) {
        allInside = false;
        if (!piece.empty()) {
            piece.push_back(borderPoint(piece.back(), v, 0));
            finishPiece(false);
        } else if (previousOutside) {
            const std::optional<ReadPoint> a = crossingPoint(lastOutside, v, 0);
            const std::optional<ReadPoint> b = crossingPoint(v, lastOutside, 1);
            if (a || b) {
                LaserPolyline& crossing = newLine(*out);
                if (a)
                    addPoint(crossing, *a);
                if (b)
                    addPoint(crossing, *b);
            }
        }
    }

    ReadPoint borderAttributes(const ReadPoint& from, const ReadPoint& to, float c,
                               int mode) const {
        ReadPoint point;
        if (interpolateColors) {
            point.r = to.r * c + from.r * (1.0f - c);
            point.g = to.g * c + from.g * (1.0f - c);
            point.b = to.b * c + from.b * (1.0f - c);
        } else {
            const LaserPoint& source = mode == 0 ? from : to;
            point.r = source.r;
            point.g = source.g;
            point.b = source.b;
        }
        if (from.has(StepSizeFactorAttribute) || to.has(StepSizeFactorAttribute)) {
            point.attributes[StepSizeFactorAttribute] =
                (mode == 0 ? from : to).attributes[StepSizeFactorAttribute];
        }
        if (from.has(DgcAttribute))
            point.attributes[DgcAttribute] = from.attributes[DgcAttribute];
        if (from.has(BrushAttribute)) {
            const float a = *from.attributes[BrushAttribute];
            const float b = to.get(BrushAttribute, a);
            point.attributes[BrushAttribute] = b * c + a * (1.0f - c);
        }
        return point;
    }

    // The point at parameter t from a toward a + (dx, dy), on the border `hit` (0: x = -1,
    // 1: x = 1, 2: y = -1, 3: y = 1). The border's own coordinate is set, not computed, and the
    // other is held in the square: rounding must never put a lit point outside it.
    ReadPoint pointOnBorder(const ReadPoint& from, const ReadPoint& to, double t, double dx,
                            double dy, int hit, int mode) const {
        ReadPoint point =
            borderAttributes(from, to, std::clamp(static_cast<float>(t), 0.0f, 1.0f), mode);
        const double x = std::clamp(static_cast<double>(from.x) + t * dx, -1.0, 1.0);
        const double y = std::clamp(static_cast<double>(from.y) + t * dy, -1.0, 1.0);
        point.x = hit == 0 ? -1.0f : hit == 1 ? 1.0f : static_cast<float>(x);
        point.y = hit == 2 ? -1.0f : hit == 3 ? 1.0f : static_cast<float>(y);
        return point;
    }

    // Where the segment from the inside point a to b leaves the square. In double precision:
    // far outside points make the single-precision differences lose the border altogether.
    ReadPoint borderPoint(const ReadPoint& a, const ReadPoint& b, int mode) const {
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        double t = 0.0;
        int hit = -1;
        if (dx != 0.0) {
            t = dx > 0.0 ? (1.0 - a.x) / dx : (-1.0 - a.x) / dx;
            hit = dx > 0.0 ? 1 : 0;
        }
        if (dy != 0.0) {
            const double ty = dy > 0.0 ? (1.0 - a.y) / dy : (-1.0 - a.y) / dy;
            if (hit < 0 || ty < t) {
                t = ty;
                hit = dy > 0.0 ? 3 : 2;
            }
        }
        return pointOnBorder(a, b, t, dx, dy, hit, mode);
    }

    // Where the segment from the outside point a to b first enters the square, if it does.
    std::optional<ReadPoint> crossingPoint(const ReadPoint& a, const ReadPoint& b, int mode) const {
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        if (std::fabs(dx) < 0.00001 && std::fabs(dy) < 0.00001)
            return std::nullopt;
        // Borders in the order of pointOnBorder's `hit`.
        const std::array<std::pair<double, double>, 4> borders{
            {{-dx, a.x + 1.0}, {dx, 1.0 - a.x}, {-dy, a.y + 1.0}, {dy, 1.0 - a.y}}};
        double u1 = -FLT_MAX;
        double u2 = FLT_MAX;
        int hit = -1;
        for (int e = 0; e < 4; ++e) {
            const auto [p, q] = borders[static_cast<std::size_t>(e)];
            if (std::fabs(p) < 0.00001) {
                if (q < 0.0)
                    return std::nullopt;
                continue;
            }
            const double r = q / p;
            if (p < 0.0 && r > u1) {
                u1 = r;
                hit = e;
            }
            if (p > 0.0 && r < u2)
                u2 = r;
        }
        if (u2 < u1 || u1 > 1.0 || u1 < 0.0)
            return std::nullopt;
        return pointOnBorder(a, b, u1, dx, dy, hit, mode);
    }

    const LaserGeometry& geometry;
    // By attribute id; null when missing.
    std::array<const float*, PointAttributeCount> attributes{};
    // The ids of the attributes there are.
    std::array<int, PointAttributeCount> present{};
    std::size_t presentCount = 0;
    const bool interpolateColors;
    const int32_t numPoints;

    std::vector<LaserPolyline>* out = nullptr;
    std::vector<ReadPoint> piece;
    bool previousOutside = false;
    bool allInside = true;
    ReadPoint lastOutside;
};

}  // namespace

void GeometryReader::read(const LaserGeometry& geometry, bool interpolateColors,
                          std::vector<LaserPolyline>& lines) {
    PrimitiveReader reader(geometry, interpolateColors);
    if (reader.available()) {
        const int32_t count = static_cast<int32_t>(geometry.polygons.size());
        for (int32_t p = 0; p < count; ++p)
            reader.readPrimitive(p, lines);
    }
    lines.resize(reader.used);
}

}  // namespace qv::laser
