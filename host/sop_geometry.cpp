/*
 * Builds SOP geometry by appending to plain lists and evens out its attribute lists before they
 * are served. Points and primitives are known by the index that the add calls return, and a
 * polygon refers to its points by those indices. The add calls store what they are given;
 * SopInputOf and SopOutputRecorder::geometry() run padAttributes() once the points are in place.
 */
#include "host/sop_geometry.h"

#include <algorithm>
#include <utility>

namespace qv::host {

int32_t SopGeometry::addPoint(float x, float y, float z) {
    points.push_back({x, y, z});
    return static_cast<int32_t>(points.size() - 1);
}

int32_t SopGeometry::addPolygon(std::vector<int32_t> pointIndices, bool closed) {
    primitives.push_back({std::move(pointIndices), SopPrimitiveType::Polygon, closed});
    return static_cast<int32_t>(primitives.size() - 1);
}

void SopGeometry::addFloatAttribute(std::string name, std::vector<float> values,
                                    int32_t numComponents) {
    customAttributes.push_back(
        {std::move(name), SopAttributeType::Float, numComponents, std::move(values), {}});
}

void SopGeometry::addIntAttribute(std::string name, std::vector<int32_t> values,
                                  int32_t numComponents) {
    customAttributes.push_back(
        {std::move(name), SopAttributeType::Int, numComponents, {}, std::move(values)});
}

// Exact, case-sensitive match; the first of two equal names wins. The pointer goes into
// customAttributes, so adding an attribute can invalidate it.
const SopCustomAttribute* SopGeometry::findAttribute(const std::string& name) const {
    for (const auto& attribute : customAttributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

// Sums in 64 bits and clamps to INT32_MAX, so a huge total cannot wrap to a negative count.
int32_t SopGeometry::numVertices() const {
    int64_t total = 0;
    for (const auto& primitive : primitives)
        total += std::ssize(primitive.pointIndices);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Lists only grow: with 4 points and 1 component, {1, 0} becomes {1, 0, 0, 0}, while longer lists
// keep their extra values.
void SopGeometry::padAttributes() {
    for (auto& attribute : customAttributes) {
        const size_t components =
            attribute.numComponents > 0 ? static_cast<size_t>(attribute.numComponents) : 0;
        const size_t wanted = points.size() * components;
        if (attribute.type == SopAttributeType::Int) {
            if (attribute.intValues.size() < wanted)
                attribute.intValues.resize(wanted, 0);
        } else if (attribute.floatValues.size() < wanted) {
            attribute.floatValues.resize(wanted, 0.0f);
        }
    }
}

}  // namespace qv::host
