// The host's SOP_Output of the 2020 generation: records the points, colours, custom
// attributes with their values and line strips a reader writes.
#pragma once

#include "SOP_CPlusPlusBase.h"
#include "tests/integration/msabi/runtime/text_copy.h"
#include "tests/integration/msabi/runtime/trap_slots.h"

namespace qv::msabi::v2020 {

// Stands in for the host's geometry: execute adds points first, then colours, attributes and
// strips that refer to them by index, and the host reads the result back through the const
// accessors. The counters decide what is valid, as the arrays have a fixed size and are reused
// from cook to cook. Every index is checked against the points added so far, so a reader must add
// a point before it uses it. Misuse goes to the call log, and the calls that shape no recorded
// geometry are traps.
class HostSopOutput final : public SOP_Output {
  public:
    static constexpr int kMaxPoints = 40000;
    static constexpr int kMaxStrips = 4096;
    static constexpr int kMaxAttributes = 16;

    HostSopOutput()
        : positions_(new Position[kMaxPoints]),
          colors_(new Color[kMaxPoints]),
          stripSizes_(new int32_t[kMaxStrips]),
          indices_(new int32_t[kMaxPoints * 2]) {}

    int32_t addPoint(const Position& pos) override {
        // A full array refuses the point with -1, which is no valid index. The last one accepted
        // gets index 39999.
        if (points_ == kMaxPoints) {
            callLog().failure("more than %d points", kMaxPoints);
            return -1;
        }
        positions_[points_] = pos;
        // Returns the index of the new point and then counts it, so the first point of a cook is
        // 0.
        return points_++;
    }
    bool addPoints(const Position*, int32_t) override { return QV_UNSERVED(kName, "addPoints"); }
    int32_t getNumPoints() override { return points_; }
    // The normal itself is dropped; only the index is checked, and the result tells the plug-in
    // whether the point exists.
    bool setNormal(const Vector&, int32_t index) override { return valid(index, "setNormal"); }
    bool setNormals(const Vector*, int32_t, int32_t) override {
        return QV_UNSERVED(kName, "setNormals");
    }
    bool hasNormal() override { return QV_UNSERVED(kName, "hasNormal"); }
    bool setColor(const Color& c, int32_t index) override {
        if (!valid(index, "setColor"))
            return false;
        colors_[index] = c;
        // Counts calls, not points: colouring the same point twice adds 2 here, while the later
        // colour replaces the earlier.
        ++colorsSet_;
        return true;
    }
    bool setColors(const Color*, int32_t, int32_t) override {
        return QV_UNSERVED(kName, "setColors");
    }
    bool hasColor() override { return QV_UNSERVED(kName, "hasColor"); }
    bool setTexCoord(const TexCoord*, int32_t, int32_t) override {
        return QV_UNSERVED(kName, "setTexCoord");
    }
    bool setTexCoords(const TexCoord*, int32_t, int32_t, int32_t) override {
        return QV_UNSERVED(kName, "setTexCoords");
    }
    bool hasTexCoord() override { return QV_UNSERVED(kName, "hasTexCoord"); }
    int32_t getNumTexCoordLayers() override { return QV_UNSERVED(kName, "getNumTexCoordLayers"); }
    bool setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) override {
        // The tests run left to right, so cu is known to be non-null before its fields are read.
        // numPoints must equal the points added so far, which means that attributes come after the
        // last addPoint. Only the data pointer that belongs to the declared type has to be set.
        const bool ok = cu != nullptr && cu->name != nullptr && numPoints == points_ &&
                        cu->numComponents >= 1 && cu->numComponents <= 4 &&
                        (cu->attribType == AttribType::Int ? static_cast<const void*>(cu->intData)
                                                           : cu->floatData) != nullptr;
        callLog().expect(ok, "setCustomAttribute for %d of %d points", numPoints, points_);
        if (!ok || count_ == kMaxAttributes)
            return ok;
        Attribute& a = attributes_[count_++];
        a.name = copyText(cu->name);
        a.components = cu->numComponents;
        a.isInt = cu->attribType == AttribType::Int;
        // One word per value serves both types, as int32 and float are 4 bytes each: 7 points with
        // 3 components take 21 words, 84 bytes. The host reads them after execute has returned,
        // hence a copy and not the plug-in's pointer.
        a.values = new uint32_t[numPoints * a.components];
        // The cast to void pointer gives both branches of the choice a common type. The bits are
        // copied unconverted, and isInt tells the reader how to take them.
        memcpy(a.values, a.isInt ? static_cast<const void*>(cu->intData) : cu->floatData,
               sizeof(uint32_t) * static_cast<size_t>(numPoints * a.components));
        return true;
    }
    bool hasCustomAttibutes() override { return QV_UNSERVED(kName, "hasCustomAttibutes"); }
    bool addTriangle(int32_t, int32_t, int32_t) override {
        return QV_UNSERVED(kName, "addTriangle");
    }
    bool addTriangles(const int32_t*, int32_t) override {
        return QV_UNSERVED(kName, "addTriangles");
    }
    bool addParticleSystem(int32_t, int32_t) override {
        return QV_UNSERVED(kName, "addParticleSystem");
    }
    bool addLine(const int32_t* indices, int32_t size) override {
        // Checked before anything is stored, so a strip that doesn't fit is refused whole and
        // leaves the counters as they were.
        if (strips_ == kMaxStrips || indexCount_ + size > kMaxPoints * 2 || size < 0) {
            callLog().failure("a line strip beyond the host's room");
            return false;
        }
        for (int32_t i = 0; i < size; ++i) {
            // The result is not used: a wrong index is logged as a failure, yet stored, so the
            // dump shows what the plug-in really passed.
            valid(indices[i], "addLine");
            indices_[indexCount_ + i] = indices[i];
        }
        // Strips lie end to end without separators. After strips of 5 and 3 indices this is 8, and
        // the sizes 5 and 3 are what tells them apart again.
        indexCount_ += size;
        stripSizes_[strips_++] = size;
        return true;
    }
    bool addLines(const int32_t*, int32_t*, int32_t) override {
        return QV_UNSERVED(kName, "addLines");
    }
    // Line strips are the only primitives recorded, since triangles and particle systems are
    // traps.
    int32_t getNumPrimitives() override { return strips_; }
    bool setBoundingBox(const BoundingBox&) override {
        // The box is not kept; the host checks only how many times it was set.
        ++boundingBoxes_;
        return true;
    }
    bool addGroup(const SOP_GroupType&, const char*) override {
        return QV_UNSERVED(kName, "addGroup");
    }
    bool destroyGroup(const SOP_GroupType&, const char*) override {
        return QV_UNSERVED(kName, "destroyGroup");
    }
    bool addPointToGroup(int, const char*) override {
        return QV_UNSERVED(kName, "addPointToGroup");
    }
    bool addPrimToGroup(int, const char*) override { return QV_UNSERVED(kName, "addPrimToGroup"); }
    bool addToGroup(int, const SOP_GroupType&, const char*) override {
        return QV_UNSERVED(kName, "addToGroup");
    }
    bool discardFromPointGroup(int, const char*) override {
        return QV_UNSERVED(kName, "discardFromPointGroup");
    }
    bool discardFromPrimGroup(int, const char*) override {
        return QV_UNSERVED(kName, "discardFromPrimGroup");
    }
    bool discardFromGroup(int, const SOP_GroupType&, const char*) override {
        return QV_UNSERVED(kName, "discardFromGroup");
    }

    // A custom attribute as the reader set it: components values per point, the bits of int32
    // or float values.
    struct Attribute {
        const char* name = nullptr;
        int components = 0;
        bool isInt = false;
        // Holds components words for each point, point after point: component c of point p is
        // values[p * components + c].
        uint32_t* values = nullptr;
    };

    // Sets the counters back and leaves the arrays alone. Old entries remain in memory but lie
    // beyond the counts until they are overwritten. A counter added to this class has to be reset
    // here too, or it would carry over into the next cook.
    void clear() { points_ = strips_ = indexCount_ = count_ = colorsSet_ = boundingBoxes_ = 0; }
    int points() const { return points_; }
    int strips() const { return strips_; }
    // The accessors don't check i; callers must keep it below the matching count.
    int stripSize(int i) const { return stripSizes_[i]; }
    // Indices of strip after strip, as addLine gave them.
    const int32_t* indices() const { return indices_; }
    const Position& position(int i) const { return positions_[i]; }
    const Color& color(int i) const { return colors_[i]; }
    int colorsSet() const { return colorsSet_; }
    int attributes() const { return count_; }
    const Attribute& attribute(int i) const { return attributes_[i]; }
    int boundingBoxes() const { return boundingBoxes_; }

    QV_TRAP_SLOTS(kName)

  private:
    static constexpr const char* kName = "SOP_Output";

    // Besides giving the answer it logs a failure with the name of the call, so callers need no
    // message of their own. The bound is the number of points at this moment, not the array's
    // size: with 4 points, index 4 fails.
    bool valid(int32_t index, const char* call) const {
        const bool ok = index >= 0 && index < points_;
        callLog().expect(ok, "%s of point %d, of %d points", call, index, points_);
        return ok;
    }

    Position* positions_;
    Color* colors_;
    int32_t* stripSizes_;
    int32_t* indices_;
    int points_ = 0;
    int strips_ = 0;
    int indexCount_ = 0;
    int colorsSet_ = 0;
    int boundingBoxes_ = 0;
    // The number of attributes in use, which is also the slot the next setCustomAttribute fills.
    int count_ = 0;
    Attribute attributes_[kMaxAttributes];
};

}  // namespace qv::msabi::v2020
