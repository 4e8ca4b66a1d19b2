#include "laser_output/operator/sop_geometry_source.h"

#include <algorithm>
#include <cstring>

namespace qv::laser {
namespace {

// Single-component float or int attributes count, under their exact name.
void readAttributes(const TD::OP_SOPInput& sop, std::size_t numPoints, LaserGeometry& out) {
    if (sop.getNumCustomAttributes() < 1)
        return;
    for (int id = 0; id < PointAttributeCount; ++id) {
        const TD::SOP_CustomAttribData* a = sop.getCustomAttribute(PointAttributeNames[id]);
        if (!a || a->numComponents != 1)
            continue;
        if (a->name && std::strcmp(a->name, PointAttributeNames[id]) != 0)
            continue;
        std::vector<float>& values = out.attributes[static_cast<std::size_t>(id)];
        if (a->attribType == TD::AttribType::Float && a->floatData) {
            values.assign(a->floatData, a->floatData + numPoints);
        } else if (a->attribType == TD::AttribType::Int && a->intData) {
            values.resize(numPoints);
            for (std::size_t k = 0; k < numPoints; ++k)
                values[k] = static_cast<float>(a->intData[k]);
        }
    }
}

// Point colours when the SOP has them, else vertex, else primitive colours.
void readColors(const TD::OP_SOPInput& sop, LaserGeometry& out) {
    const TD::SOP_ColorInfo* info = nullptr;
    if (sop.hasColors()) {
        info = sop.getColors();
        out.colorIndex = LaserGeometry::ColorIndex::Point;
    } else if (sop.hasVtxColors()) {
        info = sop.getVtxColors();
        out.colorIndex = LaserGeometry::ColorIndex::Vertex;
    } else if (sop.hasPrimColors()) {
        info = sop.getPrimColors();
        out.colorIndex = LaserGeometry::ColorIndex::Primitive;
    }
    if (!info || !info->colors || info->numColors <= 0)
        return;
    out.colors.resize(static_cast<std::size_t>(info->numColors));
    for (std::size_t j = 0; j < out.colors.size(); ++j)
        out.colors[j] = {info->colors[j].r, info->colors[j].g, info->colors[j].b};
}

}  // namespace

const LaserGeometry& SopGeometrySource::geometry() {
    storage.clear();
    const int32_t numPoints = sop.getNumPoints();
    const TD::Position* const positions = sop.getPointPositions();
    // Without points nothing can be drawn.
    if (!positions || numPoints <= 0)
        return storage;
    const std::size_t n = static_cast<std::size_t>(numPoints);
    storage.points.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        storage.points[k] = {positions[k].x, positions[k].y};
    readColors(sop, storage);
    readAttributes(sop, n, storage);
    const int32_t count = sop.getNumPrimitives();
    storage.polygons.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32_t p = 0; p < count; ++p) {
        const TD::SOP_PrimitiveInfo prim = sop.getPrimitive(p);
        const bool drawable =
            prim.type == TD::PrimitiveType::Polygon && prim.numVertices > 0 && prim.pointIndices;
        const int32_t vertices = drawable ? prim.numVertices : 0;
        storage.polygons.push_back({storage.vertices.size(), vertices, prim.isClosed});
        storage.vertices.insert(storage.vertices.end(), prim.pointIndices,
                                prim.pointIndices + vertices);
    }
    return storage;
}

}  // namespace qv::laser
