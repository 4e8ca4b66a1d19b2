// The host's SOP_VBOOutput of the 2020 generation: the readers cook on the CPU and write
// nothing through it, so every function traps.
#pragma once

#include "SOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2020 {

// Answers every output function by reporting it through QV_UNSERVED under the class name and its
// own name, so a plug-in that tries to write geometry this way shows up by the exact call it made.
// It holds no buffers and no state, the arguments are left unnamed and unread, and no order of
// calls matters.
class HostVboOutput final : public SOP_VBOOutput {
  public:
    void enableNormal() override { QV_UNSERVED(kName, "enableNormal"); }
    void enableColor() override { QV_UNSERVED(kName, "enableColor"); }
    void enableTexCoord(int32_t) override { QV_UNSERVED(kName, "enableTexCoord"); }
    // Where a result is due, the macro's own value is returned, so it has to convert to bool, to
    // int32_t and to each pointer type used in this class.
    bool hasNormal() override { return QV_UNSERVED(kName, "hasNormal"); }
    bool hasColor() override { return QV_UNSERVED(kName, "hasColor"); }
    bool hasTexCoord() override { return QV_UNSERVED(kName, "hasTexCoord"); }
    // The spelling is that of the base class; with override, a corrected name would match no
    // virtual function and would not compile.
    bool hasCustomAttibutes() override { return QV_UNSERVED(kName, "hasCustomAttibutes"); }
    bool addCustomAttribute(const SOP_CustomAttribInfo&) override {
        return QV_UNSERVED(kName, "addCustomAttribute");
    }
    void allocVBO(int32_t, int32_t, VBOBufferMode) override { QV_UNSERVED(kName, "allocVBO"); }
    Position* getPos() override { return QV_UNSERVED(kName, "getPos"); }
    Vector* getNormals() override { return QV_UNSERVED(kName, "getNormals"); }
    Color* getColors() override { return QV_UNSERVED(kName, "getColors"); }
    TexCoord* getTexCoords() override { return QV_UNSERVED(kName, "getTexCoords"); }
    int32_t getNumTexCoordLayers() override { return QV_UNSERVED(kName, "getNumTexCoordLayers"); }
    int32_t* addTriangles(int32_t) override { return QV_UNSERVED(kName, "addTriangles"); }
    int32_t* addParticleSystem(int32_t) override { return QV_UNSERVED(kName, "addParticleSystem"); }
    int32_t* addLines(int32_t) override { return QV_UNSERVED(kName, "addLines"); }
    bool getCustomAttribute(SOP_CustomAttribData*, const char*) override {
        return QV_UNSERVED(kName, "getCustomAttribute");
    }
    void updateComplete() override { QV_UNSERVED(kName, "updateComplete"); }
    bool setBoundingBox(const BoundingBox&) override {
        return QV_UNSERVED(kName, "setBoundingBox");
    }

    QV_TRAP_SLOTS(kName)

  private:
    // Member function bodies are compiled as if they stood after the class, so the functions above
    // can use a name declared down here.
    static constexpr const char* kName = "SOP_VBOOutput";
};

}  // namespace qv::msabi::v2020
