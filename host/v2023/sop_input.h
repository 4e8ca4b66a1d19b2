// The host's OP_SOPInput of the 2023 generation: point, vertex and primitive colours each
// through their own call, and the closed flag of every primitive.
#pragma once

#include "host/sop_input.h"
#include "host/v2023/sdk.h"

namespace qv::host::v2023 {

class SopInput final : public SopInputOf<Sdk> {
  public:
    using SopInputOf<Sdk>::SopInputOf;

    const TD::SOP_ColorInfo* getVtxColors() const override {
        return colorsOf(SopColorClass::Vertex);
    }
    const TD::SOP_ColorInfo* getPrimColors() const override {
        return colorsOf(SopColorClass::Primitive);
    }
    bool hasVtxColors() const override { return getVtxColors() != nullptr; }
    bool hasPrimColors() const override { return getPrimColors() != nullptr; }
    const TD::SOP_TextureInfo* getVtxTextures() const override { return nullptr; }

    // The stand-in host keeps no surfaces to test against.
    bool isInside(const TD::Position&) override { return false; }
    bool sendRay(const TD::Position&, const TD::Vector&, TD::Position&, float&, TD::Vector&, float&,
                 float&, int&) override {
        return false;
    }
};

}  // namespace qv::host::v2023
