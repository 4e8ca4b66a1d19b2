// The host's SOP input as the engine's geometry: read into plain lists when the engine starts
// a frame, so that cooks playing a frame on do not touch the SOP.
#pragma once

#include "CPlusPlus_Common.h"
#include "laser_output/engine/geometry_source.h"
#include "laser_output/engine/laser_geometry.h"

namespace qv::laser {

class SopGeometrySource final : public GeometrySource {
  public:
    // Both must outlive the source; geometry is where the SOP is read into, kept by the caller
    // so that its storage is reused from frame to frame.
    SopGeometrySource(const TD::OP_SOPInput& sop, LaserGeometry& geometry)
        : sop(sop), storage(geometry) {}

    const LaserGeometry& geometry() override;

  private:
    const TD::OP_SOPInput& sop;
    LaserGeometry& storage;
};

}  // namespace qv::laser
