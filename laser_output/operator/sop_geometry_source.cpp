#include "laser_output/operator/sop_geometry_source.h"

#include <algorithm>
#include <cstring>

namespace qv::laser {
namespace {

// Fills a list with n values, noting whether any differs from what it held before, bit for
// bit (the values are plain records of floats without padding), so that an unchanged SOP keeps
// the version its geometry was read under.
class ChangeTracker {
  public:
    template <class T, class ValueAt>
    void fill(std::vector<T>& list, std::size_t n, ValueAt&& valueAt) {
        if (list.size() != n) {
            list.resize(n);
            changed = true;
        }
        T* const out = list.data();
        std::size_t k = 0;
        // Compared only up to the first value that differs: from there on, and once anything
        // has changed, the values are only copied, which a moving SOP needs at every point.
        if (!changed) {
            for (; k < n; ++k) {
                const T v = valueAt(k);
                if (std::memcmp(&out[k], &v, sizeof(T)) != 0) {
                    changed = true;
                    break;
                }
            }
        }
        // Unrolled: the loop's own counting would otherwise cost more than the copy.
#pragma GCC unroll 8
        for (; k < n; ++k)
            out[k] = valueAt(k);
    }

    template <class T>
    void set(T& field, const T& value) {
        changed |= !(field == value);
        field = value;
    }

    bool changed = false;
};

// Single-component float or int attributes count, under their exact name.
void readAttributes(const TD::OP_SOPInput& sop, std::size_t numPoints, LaserGeometry& out,
                    ChangeTracker& tracker) {
    const bool any = sop.getNumCustomAttributes() >= 1;
    for (int id = 0; id < PointAttributeCount; ++id) {
        const TD::SOP_CustomAttribData* a =
            any ? sop.getCustomAttribute(PointAttributeNames[id]) : nullptr;
        if (a && (a->numComponents != 1 ||
                  (a->name && std::strcmp(a->name, PointAttributeNames[id]) != 0))) {
            a = nullptr;
        }
        std::vector<float>& values = out.attributes[static_cast<std::size_t>(id)];
        if (a && a->attribType == TD::AttribType::Float && a->floatData) {
            const float* const data = a->floatData;
            tracker.fill(values, numPoints, [data](std::size_t k) { return data[k]; });
        } else if (a && a->attribType == TD::AttribType::Int && a->intData) {
            const int32_t* const data = a->intData;
            tracker.fill(values, numPoints,
                         [data](std::size_t k) { return static_cast<float>(data[k]); });
        } else {
            tracker.fill(values, 0, [](std::size_t) { return 0.0f; });
        }
    }
}

// Point colours when the SOP has them, else vertex, else primitive colours.
void readColors(const TD::OP_SOPInput& sop, LaserGeometry& out, ChangeTracker& tracker) {
    const TD::SOP_ColorInfo* info = nullptr;
    LaserGeometry::ColorIndex index = LaserGeometry::ColorIndex::Point;
    if (sop.hasColors()) {
        info = sop.getColors();
    } else if (sop.hasVtxColors()) {
        info = sop.getVtxColors();
        index = LaserGeometry::ColorIndex::Vertex;
    } else if (sop.hasPrimColors()) {
        info = sop.getPrimColors();
        index = LaserGeometry::ColorIndex::Primitive;
    }
    tracker.set(out.colorIndex, index);
    const bool present = info && info->colors && info->numColors > 0;
    const std::size_t n = present ? static_cast<std::size_t>(info->numColors) : 0;
    tracker.fill(out.colors, n, [info](std::size_t j) {
        return LaserGeometry::Color{info->colors[j].r, info->colors[j].g, info->colors[j].b};
    });
}

}  // namespace

const LaserGeometry& SopGeometrySource::geometry() {
    ChangeTracker tracker;
    const int32_t numPoints = sop.getNumPoints();
    const TD::Position* const positions = sop.getPointPositions();
    // Without points nothing can be drawn.
    if (!positions || numPoints <= 0) {
        storage.clear();
        return storage;
    }
    const std::size_t n = static_cast<std::size_t>(numPoints);
    tracker.fill(storage.points, n, [positions](std::size_t k) {
        return LaserGeometry::Point{positions[k].x, positions[k].y};
    });
    readColors(sop, storage, tracker);
    readAttributes(sop, n, storage, tracker);

    const int32_t count = std::max(sop.getNumPrimitives(), 0);
    std::size_t vertexCount = 0;
    std::size_t p = 0;
    if (storage.polygons.size() != static_cast<std::size_t>(count)) {
        storage.polygons.resize(static_cast<std::size_t>(count));
        tracker.changed = true;
    }
    for (int32_t i = 0; i < count; ++i, ++p) {
        const TD::SOP_PrimitiveInfo prim = sop.getPrimitive(i);
        const bool drawable =
            prim.type == TD::PrimitiveType::Polygon && prim.numVertices > 0 && prim.pointIndices;
        const int32_t vertices = drawable ? prim.numVertices : 0;
        LaserGeometry::Polygon& polygon = storage.polygons[p];
        tracker.set(polygon.first, vertexCount);
        tracker.set(polygon.count, vertices);
        tracker.set(polygon.closed, static_cast<bool>(prim.isClosed));
        // The vertex list grows as primitives come; compared where it held values before.
        const std::size_t end = vertexCount + static_cast<std::size_t>(vertices);
        if (storage.vertices.size() < end) {
            storage.vertices.resize(end);
            tracker.changed = true;
        }
        int32_t* const out = storage.vertices.data() + vertexCount;
        const std::size_t bytes = sizeof(int32_t) * static_cast<std::size_t>(vertices);
        if (bytes > 0 && std::memcmp(out, prim.pointIndices, bytes) != 0) {
            std::memcpy(out, prim.pointIndices, bytes);
            tracker.changed = true;
        }
        vertexCount = end;
    }
    if (storage.vertices.size() != vertexCount) {
        storage.vertices.resize(vertexCount);
        tracker.changed = true;
    }
    if (tracker.changed || storage.version == 0)
        storage.version = newGeometryVersion();
    return storage;
}

}  // namespace qv::laser
