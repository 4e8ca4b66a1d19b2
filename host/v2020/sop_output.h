// The host's SOP_Output of SOP API 2 over the host's recorder; SOP_VBOOutput for operators
// that ask for direct-to-GPU output, which the stand-in host does not keep.
#pragma once

#include "host/sop_output_recorder.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

// Serves points, normals, colours, custom attributes, triangles, lines and the bounding box
// through the recorder. Texture coordinates, particle systems and groups are refused through
// unserved. The object holds no geometry of its own, so the counts and has-queries for what it
// serves reflect the recorder's current state.
class SopOutput final : public ::SOP_Output {
  public:
    // Keeps a reference, so the recorder must outlive this object. Whatever was recorded stays
    // with the recorder after this object is gone.
    explicit SopOutput(SopOutputRecorder& recorder) : recorder_(recorder) {}
    SopOutput(const SopOutput&) = delete;
    SopOutput& operator=(const SopOutput&) = delete;

    // Returns the recorder's result, which addPoints reads as a failure when it is negative.
    int32_t addPoint(const Position& pos) override;
    bool addPoints(const Position* pos, int32_t numPoints) override;
    int32_t getNumPoints() override { return recorder_.numPoints(); }
    bool setNormal(const Vector& n, int32_t pointIdx) override;
    bool setNormals(const Vector* n, int32_t numPoints, int32_t startPointIdx) override;
    bool hasNormal() override { return recorder_.hasNormals(); }
    bool setColor(const Color& c, int32_t pointIdx) override;
    bool setColors(const Color* colors, int32_t numPoints, int32_t startPointIdx) override;
    bool hasColor() override { return recorder_.hasColors(); }
    // The parameters are unnamed because nothing is read from them; even a null pointer is
    // harmless here.
    bool setTexCoord(const TexCoord*, int32_t, int32_t) override { return unserved("setTexCoord"); }
    bool setTexCoords(const TexCoord*, int32_t, int32_t, int32_t) override {
        return unserved("setTexCoords");
    }
    // Agrees with the refused setTexCoord calls: a plug-in that asks is told there are no
    // coordinates and, below, no layers.
    bool hasTexCoord() override { return false; }
    int32_t getNumTexCoordLayers() override { return 0; }
    // numPoints is the number of points the data covers; the number of values per point comes from
    // cu->numComponents.
    bool setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) override;
    // The spelling must stay as it is, since override has to match the name the SDK declares.
    bool hasCustomAttibutes() override { return recorder_.hasCustomAttributes(); }
    bool addTriangle(int32_t ptIdx1, int32_t ptIdx2, int32_t ptIdx3) override;
    bool addTriangles(const int32_t* indices, int32_t size) override;
    bool addParticleSystem(int32_t, int32_t) override { return unserved("addParticleSystem"); }
    // An open polyline through the points.
    bool addLine(const int32_t* indices, int32_t size) override;
    // indices holds all lines one after another, and sizeOfEachLine gives the number of indices in
    // each. The lengths are read and never written, although the pointer is not const.
    bool addLines(const int32_t* indices, int32_t* sizeOfEachLine, int32_t numOfLines) override;
    int32_t getNumPrimitives() override { return recorder_.numPrimitives(); }
    bool setBoundingBox(const BoundingBox& bbox) override;
    bool addGroup(const SOP_GroupType&, const char*) override { return unserved("addGroup"); }
    bool destroyGroup(const SOP_GroupType&, const char*) override {
        return unserved("destroyGroup");
    }
    bool addPointToGroup(int, const char*) override { return unserved("addPointToGroup"); }
    bool addPrimToGroup(int, const char*) override { return unserved("addPrimToGroup"); }
    bool addToGroup(int, const SOP_GroupType&, const char*) override {
        return unserved("addToGroup");
    }
    bool discardFromPointGroup(int, const char*) override {
        return unserved("discardFromPointGroup");
    }
    bool discardFromPrimGroup(int, const char*) override {
        return unserved("discardFromPrimGroup");
    }
    bool discardFromGroup(int, const SOP_GroupType&, const char*) override {
        return unserved("discardFromGroup");
    }

  private:
    // Passes the recorder a refusal that names the call, and returns false for the override to
    // hand back.
    bool unserved(const char* call);

    // Not owned. Being a reference, it can't be pointed at another recorder later.
    SopOutputRecorder& recorder_;
};

// Everything refused: the stand-in host keeps no GPU geometry.
class SopVboOutput final : public ::SOP_VBOOutput {
  public:
    // The enable calls have no result to fail with, so they do nothing; the has-queries below keep
    // answering false even after them.
    void enableNormal() override {}
    void enableColor() override {}
    void enableTexCoord(int32_t = 0) override {}
    bool hasNormal() override { return false; }
    bool hasColor() override { return false; }
    bool hasTexCoord() override { return false; }
    bool hasCustomAttibutes() override { return false; }
    bool addCustomAttribute(const SOP_CustomAttribInfo&) override { return false; }
    // Allocates nothing, so the buffer getters below return null both before and after this call.
    void allocVBO(int32_t, int32_t, VBOBufferMode) override {}
    Position* getPos() override { return nullptr; }
    Vector* getNormals() override { return nullptr; }
    Color* getColors() override { return nullptr; }
    TexCoord* getTexCoords() override { return nullptr; }
    int32_t getNumTexCoordLayers() override { return 0; }
    // A null result means there is no index buffer to write to. A plug-in has to test for it
    // before filling in triangles, and likewise for particles and lines.
    int32_t* addTriangles(int32_t) override { return nullptr; }
    int32_t* addParticleSystem(int32_t) override { return nullptr; }
    int32_t* addLines(int32_t) override { return nullptr; }
    bool getCustomAttribute(SOP_CustomAttribData*, const char*) override { return false; }
    void updateComplete() override {}
    bool setBoundingBox(const BoundingBox&) override { return false; }
};

}  // namespace qv::host::v2020
