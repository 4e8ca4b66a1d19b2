#include "host/sop_output_recorder.h"

#include <algorithm>
#include <cstring>

namespace qv::host {

namespace {

// Bounds a misbehaving plug-in's appetite; far above any laser frame.
constexpr size_t kMaxPoints = size_t{1} << 24;
constexpr size_t kMaxVertices = size_t{1} << 25;
constexpr size_t kMaxErrors = 100;
constexpr int32_t kMaxComponents = 4;

}  // namespace

void SopOutputRecorder::refuse(std::string message) {
    try {
        if (errors_.size() < kMaxErrors)
            errors_.push_back(std::move(message));
    } catch (...) {
    }
}

int32_t SopOutputRecorder::addPoint(const TD::Position& pos) {
    try {
        if (points_.size() >= kMaxPoints) {
            refuse("addPoint: too many points");
            return -1;
        }
        points_.push_back(pos);
        normals_.emplace_back(0.0f, 0.0f, 0.0f);
        colors_.emplace_back(1.0f, 1.0f, 1.0f, 1.0f);
        return static_cast<int32_t>(points_.size() - 1);
    } catch (...) {
        refuse("addPoint: out of memory");
        return -1;
    }
}

bool SopOutputRecorder::setNormal(const TD::Vector& n, int32_t pointIndex) {
    if (pointIndex < 0 || pointIndex >= numPoints()) {
        refuse("setNormal: point index " + std::to_string(pointIndex) + " out of range");
        return false;
    }
    normals_[static_cast<size_t>(pointIndex)] = n;
    hasNormals_ = true;
    return true;
}

bool SopOutputRecorder::setColor(const TD::Color& c, int32_t pointIndex) {
    if (pointIndex < 0 || pointIndex >= numPoints()) {
        refuse("setColor: point index " + std::to_string(pointIndex) + " out of range");
        return false;
    }
    colors_[static_cast<size_t>(pointIndex)] = c;
    hasColors_ = true;
    return true;
}

bool SopOutputRecorder::setCustomAttribute(const TD::SOP_CustomAttribData* cu, int32_t numPoints) {
    try {
        if (!cu || !cu->name || cu->name[0] == '\0') {
            refuse("setCustomAttribute: no attribute or no name");
            return false;
        }
        const std::string name = cu->name;
        if (cu->numComponents < 1 || cu->numComponents > kMaxComponents) {
            refuse("setCustomAttribute " + name + ": " + std::to_string(cu->numComponents) +
                   " components");
            return false;
        }
        if (numPoints < 0 || numPoints > this->numPoints()) {
            refuse("setCustomAttribute " + name + ": " + std::to_string(numPoints) +
                   " points, but the SOP has " + std::to_string(this->numPoints()));
            return false;
        }
        SopCustomAttribute attribute{name, cu->attribType, cu->numComponents, {}, {}};
        const size_t count =
            static_cast<size_t>(numPoints) * static_cast<size_t>(cu->numComponents);
        if (cu->attribType == TD::AttribType::Int) {
            if (!cu->intData && count > 0) {
                refuse("setCustomAttribute " + name + ": no integer data");
                return false;
            }
            attribute.intValues.assign(cu->intData, cu->intData + count);
        } else {
            if (!cu->floatData && count > 0) {
                refuse("setCustomAttribute " + name + ": no float data");
                return false;
            }
            attribute.floatValues.assign(cu->floatData, cu->floatData + count);
        }
        auto same = std::find_if(attributes_.begin(), attributes_.end(),
                                 [&](const auto& a) { return a.name == name; });
        if (same != attributes_.end()) {
            *same = std::move(attribute);
        } else {
            attributes_.push_back(std::move(attribute));
        }
        return true;
    } catch (...) {
        refuse("setCustomAttribute: out of memory");
        return false;
    }
}

bool SopOutputRecorder::addPolygon(const std::vector<int32_t>& indices, bool closed) {
    try {
        for (const int32_t index : indices) {
            if (index < 0 || index >= numPoints()) {
                refuse("primitive: point index " + std::to_string(index) + " out of range");
                return false;
            }
        }
        if (vertices_ + indices.size() > kMaxVertices) {
            refuse("primitive: too many vertices");
            return false;
        }
        primitives_.push_back({indices, TD::PrimitiveType::Polygon, closed});
        vertices_ += indices.size();
        return true;
    } catch (...) {
        refuse("primitive: out of memory");
        return false;
    }
}

bool SopOutputRecorder::addLineStrip(const int32_t* indices, int32_t size) {
    if (!indices || size < 1) {
        refuse("addLineStrip: no indices");
        return false;
    }
    try {
        if (!addPolygon(std::vector<int32_t>(indices, indices + size), false))
            return false;
        ++lineStrips_;
        return true;
    } catch (...) {
        refuse("addLineStrip: out of memory");
        return false;
    }
}

bool SopOutputRecorder::setBoundingBox(const TD::BoundingBox& bbox) {
    boundingBox_ = bbox;
    return true;
}

SopGeometry SopOutputRecorder::geometry() const {
    SopGeometry g;
    g.points = points_;
    if (hasNormals_)
        g.normals = normals_;
    if (hasColors_)
        g.colors = colors_;
    g.colorClass = TD::SOP_AttribClass::Point;
    g.primitives = primitives_;
    g.customAttributes = attributes_;
    const size_t n = points_.size();
    for (auto& attribute : g.customAttributes) {
        const size_t wanted = n * static_cast<size_t>(attribute.numComponents);
        if (attribute.type == TD::AttribType::Int) {
            attribute.intValues.resize(wanted, 0);
        } else {
            attribute.floatValues.resize(wanted, 0.0f);
        }
    }
    g.boundingBox = boundingBox_;
    return g;
}

}  // namespace qv::host
