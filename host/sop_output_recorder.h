// What a SOP writes, whatever SDK generation it writes through, read back as SOP geometry.
// Calls that break the rules are refused and recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sop_geometry.h"

namespace qv::host {

class SopOutputRecorder final {
  public:
    // Returns the new point's index, or -1 when refused.
    int32_t addPoint(const SopPoint& pos);
    bool setNormal(const SopVector& n, int32_t pointIndex);
    bool setColor(const SopColor& c, int32_t pointIndex);
    // Values for points 0 .. numPoints - 1, numComponents each, from the list of its type.
    bool setCustomAttribute(const char* name, int32_t numComponents, SopAttributeType type,
                            const float* floatData, const int32_t* intData, int32_t numPoints);
    // An open polyline.
    bool addLineStrip(const int32_t* indices, int32_t size);
    bool addPolygon(const std::vector<int32_t>& indices, bool closed,
                    SopPrimitiveType type = SopPrimitiveType::Polygon);
    bool setBoundingBox(const SopBoundingBox& bbox);
    void refuse(std::string message);

    // Line strips read back as open polygons; unset normals (0, 0, 0), unset colours white.
    SopGeometry geometry() const;
    int32_t numPoints() const { return static_cast<int32_t>(points_.size()); }
    int32_t numLineStrips() const { return lineStrips_; }
    // Calls the host refused, e.g. an index past the last point.
    const std::vector<std::string>& errors() const { return errors_; }

    int32_t numPrimitives() const { return static_cast<int32_t>(primitives_.size()); }
    bool hasNormals() const { return hasNormals_; }
    bool hasColors() const { return hasColors_; }
    bool hasCustomAttributes() const { return !attributes_.empty(); }

  private:
    std::vector<SopPoint> points_;
    std::vector<SopVector> normals_;
    std::vector<SopColor> colors_;
    bool hasNormals_ = false;
    bool hasColors_ = false;
    std::vector<SopCustomAttribute> attributes_;
    std::vector<SopPrimitive> primitives_;
    size_t vertices_ = 0;
    int32_t lineStrips_ = 0;
    std::optional<SopBoundingBox> boundingBox_;
    std::vector<std::string> errors_;
};

}  // namespace qv::host
