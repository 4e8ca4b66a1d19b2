// The host's SOP output: records what a SOP writes and reads it back as SOP geometry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SOP_CPlusPlusBase.h"
#include "host/sop_geometry.h"

namespace qv::host {

class SopOutputRecorder final : public SOP_Output {
  public:
    SopOutputRecorder() = default;
    ~SopOutputRecorder() override = default;

    int32_t addPoint(const TD::Position& pos) override;
    bool setNormal(const TD::Vector& n, int32_t pointIndex) override;
    bool setColor(const TD::Color& c, int32_t pointIndex) override;
    bool setCustomAttribute(const TD::SOP_CustomAttribData* cu, int32_t numPoints) override;
    bool addLineStrip(const int32_t* indices, int32_t size) override;
    bool setBoundingBox(const TD::BoundingBox& bbox) override;

    // Host extension for operators built into the host: a polygon that may be closed.
    bool addPolygon(const std::vector<int32_t>& indices, bool closed);

    // Line strips read back as open polygons; unset normals (0, 0, 0), unset colours white.
    SopGeometry geometry() const;
    int32_t numPoints() const { return static_cast<int32_t>(points_.size()); }
    int32_t numLineStrips() const { return lineStrips_; }
    // Calls the host refused, e.g. an index past the last point.
    const std::vector<std::string>& errors() const { return errors_; }

  private:
    void refuse(std::string message);

    std::vector<TD::Position> points_;
    std::vector<TD::Vector> normals_;
    std::vector<TD::Color> colors_;
    bool hasNormals_ = false;
    bool hasColors_ = false;
    std::vector<SopCustomAttribute> attributes_;
    std::vector<SopPrimitive> primitives_;
    size_t vertices_ = 0;
    int32_t lineStrips_ = 0;
    std::optional<TD::BoundingBox> boundingBox_;
    std::vector<std::string> errors_;
};

}  // namespace qv::host
