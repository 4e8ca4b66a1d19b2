// The host's OP_SOPInput of the 2023 generation over arrays the host program fills: points,
// polygons, custom point attributes and colours of one class (point, vertex or primitive), each
// class served only through its own calls.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/text_copy.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2023 {

// Presents arrays owned by the host program as a SOP, without copying them, so they must stay
// valid while a plug-in may read them. Counts and positions come straight from the constructor's
// arguments, and custom attributes are found by index or by name with each request counted.
// Colours are added separately through serveColors and go out through colorsOf, which lets only
// one class see them. Normals and textures are reported as absent instead of trapping.
class HostSopInput final : public TD::OP_SOPInput {
  public:
    HostSopInput(const TD::Position* points, int32_t numPoints, TD::SOP_PrimitiveInfo* primitives,
                 const int32_t* indices, int32_t numPrimitives,
                 const TD::SOP_CustomAttribData* attributes, int32_t numAttributes)
        : points_(points),
          numPoints_(numPoints),
          numPrimitives_(numPrimitives),
          attributes_(attributes),
          numAttributes_(numAttributes) {
        // These members belong to the base class, so they cannot go in the initialiser list and
        // are assigned here.
        opPath = "/msabi/geometry";
        opId = 41;
        // Must hold at least numPrimitives entries, since getNumVertices reads that many.
        myPrimsInfo = primitives;
        myPrimPointIndices = indices;
        totalCooks = 1;
        customOP = nullptr;
    }

    // One colour set exists at a time: a second call replaces the first, even for another class,
    // and null colours withdraw it.
    void serveColors(TD::AttribSet set, const TD::Color* colors, int32_t numColors) {
        colors_.attribSet = set;
        colors_.colors = colors;
        colors_.numColors = numColors;
    }
    ~HostSopInput() override { callLog().trap(kName, "the destructor"); }

    int32_t getNumPoints() const override { return numPoints_; }
    int32_t getNumVertices() const override {
        // Summed anew on each call: a triangle and a quad give 3 + 4 = 7, even if they share
        // points. Without primitives the result is 0.
        int32_t n = 0;
        for (int32_t i = 0; i < numPrimitives_; ++i)
            n += myPrimsInfo[i].numVertices;
        return n;
    }
    int32_t getNumPrimitives() const override { return numPrimitives_; }
    int32_t getNumCustomAttributes() const override { return numAttributes_; }
    const TD::Position* getPointPositions() const override { return points_; }
    const TD::SOP_NormalInfo* getNormals() const override { return nullptr; }
    const TD::SOP_ColorInfo* getColors() const override { return colorsOf(TD::AttribSet::Point); }
    const TD::SOP_TextureInfo* getTextures() const override { return nullptr; }
    const TD::SOP_CustomAttribData* getCustomAttribute(int32_t index) const override {
        // Counted before the range check, so a request with a bad index, which gets null, is
        // included.
        ++byIndex_;
        return index >= 0 && index < numAttributes_ ? &attributes_[index] : nullptr;
    }
    const TD::SOP_CustomAttribData* getCustomAttribute(const char* name) const override {
        ++byName_;
        // The first attribute with the name wins; an unknown name gives null but has been counted.
        for (int32_t i = 0; i < numAttributes_; ++i) {
            if (sameText(attributes_[i].name, name))
                return &attributes_[i];
        }
        return nullptr;
    }
    bool hasNormals() const override { return false; }
    // Derived from the getter, so the flag and the pointer cannot disagree.
    bool hasColors() const override { return getColors() != nullptr; }
    bool isInside(const TD::Position&) override { return QV_UNSERVED(kName, "isInside"); }
    bool sendRay(const TD::Position&, const TD::Vector&, TD::Position&, float&, TD::Vector&, float&,
                 float&, int&) override {
        return QV_UNSERVED(kName, "sendRay");
    }
    const TD::SOP_ColorInfo* getVtxColors() const override {
        return colorsOf(TD::AttribSet::Vertex);
    }
    const TD::SOP_TextureInfo* getVtxTextures() const override { return nullptr; }
    const TD::SOP_ColorInfo* getPrimColors() const override {
        return colorsOf(TD::AttribSet::Primitive);
    }
    bool hasVtxColors() const override { return getVtxColors() != nullptr; }
    bool hasPrimColors() const override { return getPrimColors() != nullptr; }

    // How often the plug-in asked for an attribute by name and by index.
    int byName() const { return byName_; }
    int byIndex() const { return byIndex_; }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "OP_SOPInput";

    // With colours served for Vertex, getVtxColors returns them while getColors and getPrimColors
    // return null.
    const TD::SOP_ColorInfo* colorsOf(TD::AttribSet set) const {
        return colors_.colors != nullptr && colors_.attribSet == set ? &colors_ : nullptr;
    }

    const TD::Position* points_;
    int32_t numPoints_;
    int32_t numPrimitives_;
    const TD::SOP_CustomAttribData* attributes_;
    int32_t numAttributes_;
    TD::SOP_ColorInfo colors_;
    // Mutable because the lookups that raise these counters are const in the base class.
    mutable int byName_ = 0;
    mutable int byIndex_ = 0;
};

}  // namespace qv::msabi::v2023
