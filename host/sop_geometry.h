// SOP geometry as plain values, whatever SDK generation serves or produces it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::host {

struct SopPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct SopVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct SopColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

struct SopBoundingBox {
    float minX = 0.0f;
    float minY = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float maxZ = 0.0f;
};

// Particle stands for any primitive that is not a polygon.
enum class SopPrimitiveType { Polygon, Particle };
enum class SopAttributeType { Float, Int };
// What the colour list is indexed by.
enum class SopColorClass { Point, Vertex, Primitive };

struct SopPrimitive {
    std::vector<int32_t> pointIndices;
    SopPrimitiveType type = SopPrimitiveType::Polygon;
    bool closed = false;
};

// A custom point attribute: numComponents values per point, in the list of its type.
struct SopCustomAttribute {
    std::string name;
    SopAttributeType type = SopAttributeType::Float;
    int32_t numComponents = 1;
    std::vector<float> floatValues;
    std::vector<int32_t> intValues;
};

struct SopGeometry {
    std::vector<SopPoint> points;
    std::vector<SopVector> normals;  // empty, or one per point
    // Empty means the SOP has no colours; otherwise indexed by point, vertex or primitive.
    std::vector<SopColor> colors;
    SopColorClass colorClass = SopColorClass::Point;
    std::vector<SopPrimitive> primitives;
    std::vector<SopCustomAttribute> customAttributes;
    std::optional<SopBoundingBox> boundingBox;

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
    // Every attribute's value list padded with zeros to points x components, so that whoever
    // serves it never reads past it. Negative component counts get no values.
    void padAttributes();
};

}  // namespace qv::host
