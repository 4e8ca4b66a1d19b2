// SOP geometry as plain values, and its view through the host's SOP input interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CPlusPlus_Common.h"

namespace qv::host {

struct SopPrimitive {
    std::vector<int32_t> pointIndices;
    TD::PrimitiveType type = TD::PrimitiveType::Polygon;
    bool closed = false;
};

// A custom point attribute: numComponents values per point, in the list of its type.
struct SopCustomAttribute {
    std::string name;
    TD::AttribType type = TD::AttribType::Float;
    int32_t numComponents = 1;
    std::vector<float> floatValues;
    std::vector<int32_t> intValues;
};

struct SopGeometry {
    std::vector<TD::Position> points;
    std::vector<TD::Vector> normals;  // empty, or one per point
    // Empty means the SOP has no colours; otherwise indexed by point, vertex or primitive.
    std::vector<TD::Color> colors;
    TD::SOP_AttribClass colorClass = TD::SOP_AttribClass::Point;
    std::vector<SopPrimitive> primitives;
    std::vector<SopCustomAttribute> customAttributes;
    std::optional<TD::BoundingBox> boundingBox;

    int32_t addPoint(float x, float y, float z = 0.0f);
    // Closed or open polygon through existing points; returns its primitive index.
    int32_t addPolygon(std::vector<int32_t> pointIndices, bool closed);
    // What a SOP writes as a line strip reads back as an open polygon.
    int32_t addLineStrip(std::vector<int32_t> pointIndices) {
        return addPolygon(std::move(pointIndices), false);
    }
    void addFloatAttribute(std::string name, std::vector<float> values, int32_t numComponents = 1);
    void addIntAttribute(std::string name, std::vector<int32_t> values, int32_t numComponents = 1);

    const SopCustomAttribute* findAttribute(const std::string& name) const;
    int32_t numVertices() const;
};

// Serves one SopGeometry (its own copy) through TD::OP_SOPInput. Attribute value lists
// shorter than points x components read as zeros, so a plug-in never reads past them.
class SopInput final : public TD::OP_SOPInput {
  public:
    explicit SopInput(SopGeometry geometry, const char* path = "/sop", uint32_t id = 1);
    SopInput(const SopInput&) = delete;
    SopInput& operator=(const SopInput&) = delete;
    ~SopInput() override = default;

    const SopGeometry& geometry() const { return geometry_; }

    int32_t getNumPoints() const override;
    int32_t getNumVertices() const override;
    int32_t getNumPrimitives() const override;
    int32_t getNumCustomAttributes() const override;
    const TD::Position* getPointPositions() const override;
    const TD::Vector* getNormals() const override;
    bool hasColors() const override;
    const TD::SOP_Colors* getColors() const override;
    TD::SOP_PrimitiveInfo getPrimitive(int32_t index) const override;
    const TD::SOP_CustomAttribData* getCustomAttribute(const char* name) const override;
    const TD::SOP_CustomAttribData* getCustomAttribute(int32_t index) const override;

  private:
    SopGeometry geometry_;
    std::string path_;
    std::vector<int32_t> vertexOffsets_;
    TD::SOP_Colors colors_;
    std::vector<TD::SOP_CustomAttribData> attributes_;
};

}  // namespace qv::host
