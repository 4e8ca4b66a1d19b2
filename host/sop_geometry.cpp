#include "host/sop_geometry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv::host {

int32_t SopGeometry::addPoint(float x, float y, float z) {
    points.emplace_back(x, y, z);
    return static_cast<int32_t>(points.size() - 1);
}

int32_t SopGeometry::addPolygon(std::vector<int32_t> pointIndices, bool closed) {
    primitives.push_back({std::move(pointIndices), TD::PrimitiveType::Polygon, closed});
    return static_cast<int32_t>(primitives.size() - 1);
}

void SopGeometry::addFloatAttribute(std::string name, std::vector<float> values,
                                    int32_t numComponents) {
    customAttributes.push_back(
        {std::move(name), TD::AttribType::Float, numComponents, std::move(values), {}});
}

void SopGeometry::addIntAttribute(std::string name, std::vector<int32_t> values,
                                  int32_t numComponents) {
    customAttributes.push_back(
        {std::move(name), TD::AttribType::Int, numComponents, {}, std::move(values)});
}

const SopCustomAttribute* SopGeometry::findAttribute(const std::string& name) const {
    for (const auto& attribute : customAttributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

int32_t SopGeometry::numVertices() const {
    int64_t total = 0;
    for (const auto& primitive : primitives)
        total += std::ssize(primitive.pointIndices);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

SopInput::SopInput(SopGeometry geometry, const char* path, uint32_t id)
    : geometry_(std::move(geometry)), path_(path ? path : "") {
    opPath = path_.c_str();
    opId = id;

    int32_t offset = 0;
    for (const auto& primitive : geometry_.primitives) {
        vertexOffsets_.push_back(offset);
        offset += static_cast<int32_t>(primitive.pointIndices.size());
    }

    colors_.colors = geometry_.colors.empty() ? nullptr : geometry_.colors.data();
    colors_.numColors = static_cast<int32_t>(geometry_.colors.size());
    colors_.attribClass = geometry_.colorClass;

    // Pad every value list to points x components; negative or absurd component counts
    // are served as they are declared but with no values behind them.
    const size_t numPoints = geometry_.points.size();
    attributes_.reserve(geometry_.customAttributes.size());
    for (auto& attribute : geometry_.customAttributes) {
        const size_t components =
            attribute.numComponents > 0 ? static_cast<size_t>(attribute.numComponents) : 0;
        const size_t wanted = numPoints * components;
        TD::SOP_CustomAttribData data(attribute.name.c_str(), attribute.numComponents,
                                      attribute.type);
        if (attribute.type == TD::AttribType::Int) {
            if (attribute.intValues.size() < wanted)
                attribute.intValues.resize(wanted, 0);
            data.intData = attribute.intValues.data();
        } else {
            if (attribute.floatValues.size() < wanted)
                attribute.floatValues.resize(wanted, 0.0f);
            data.floatData = attribute.floatValues.data();
        }
        attributes_.push_back(data);
    }
}

int32_t SopInput::getNumPoints() const {
    return static_cast<int32_t>(geometry_.points.size());
}

int32_t SopInput::getNumVertices() const {
    return geometry_.numVertices();
}

int32_t SopInput::getNumPrimitives() const {
    return static_cast<int32_t>(geometry_.primitives.size());
}

int32_t SopInput::getNumCustomAttributes() const {
    return static_cast<int32_t>(attributes_.size());
}

const TD::Position* SopInput::getPointPositions() const {
    return geometry_.points.empty() ? nullptr : geometry_.points.data();
}

const TD::Vector* SopInput::getNormals() const {
    if (geometry_.normals.empty() || geometry_.normals.size() != geometry_.points.size())
        return nullptr;
    return geometry_.normals.data();
}

bool SopInput::hasColors() const {
    return !geometry_.colors.empty();
}

const TD::SOP_Colors* SopInput::getColors() const {
    return hasColors() ? &colors_ : nullptr;
}

TD::SOP_PrimitiveInfo SopInput::getPrimitive(int32_t index) const {
    TD::SOP_PrimitiveInfo info;
    if (index < 0 || index >= getNumPrimitives())
        return info;
    const auto& primitive = geometry_.primitives[static_cast<size_t>(index)];
    info.pointIndices = primitive.pointIndices.empty() ? nullptr : primitive.pointIndices.data();
    info.numVertices = static_cast<int32_t>(primitive.pointIndices.size());
    info.type = primitive.type;
    info.id = static_cast<uint32_t>(index);
    info.pointIndicesOffset = vertexOffsets_[static_cast<size_t>(index)];
    info.isClosed = primitive.closed;
    return info;
}

const TD::SOP_CustomAttribData* SopInput::getCustomAttribute(const char* name) const {
    if (!name)
        return nullptr;
    for (const auto& attribute : attributes_) {
        if (std::strcmp(attribute.name, name) == 0)
            return &attribute;
    }
    return nullptr;
}

const TD::SOP_CustomAttribData* SopInput::getCustomAttribute(int32_t index) const {
    if (index < 0 || index >= getNumCustomAttributes())
        return nullptr;
    return &attributes_[static_cast<size_t>(index)];
}

}  // namespace qv::host
