// A SOP output that records what a plug-in writes, for tests and fuzz targets that do not need
// the host. What the readers never call is refused.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SOP_CPlusPlusBase.h"

namespace qv::readers::testing {

// Keeps a plug-in's geometry calls in public containers that a test can inspect afterwards. Points
// come first: addPoint grows positions, normals and colors together, and the index it returns is
// what setNormal and setColor then need. Line strips and custom attributes are copied, so the
// caller's arrays may go once the call returns. Nothing is cleared between cooks, so a fresh
// object is needed to see one cook alone.
class RecordingSopOutput : public SOP_Output {
  public:
    struct Attribute {
        int32_t components = 0;
        AttribType type = AttribType::Float;
        std::vector<float> values;
    };

    int32_t addPoint(const Position& pos) override {
        positions.push_back(pos);
        // A placeholder for the normal and the colour keeps the three vectors equally long, so one
        // index serves them all; the first point gets index 0.
        normals.emplace_back(0.0f, 0.0f, 0.0f);
        colors.emplace_back();
        return static_cast<int32_t>(positions.size()) - 1;
    }
    bool setNormal(const Vector& n, int32_t i) override {
        // at() throws std::out_of_range for a point not yet added. A negative index becomes a huge
        // unsigned one in the cast and throws as well.
        normals.at(static_cast<std::size_t>(i)) = n;
        return true;
    }
    bool setColor(const Color& c, int32_t i) override {
        colors.at(static_cast<std::size_t>(i)) = c;
        return true;
    }
    bool setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) override {
        // A name set twice reuses its entry and replaces the values, but is listed twice in
        // attributeOrder.
        Attribute& a = attributes[cu->name];
        a.components = cu->numComponents;
        a.type = cu->attribType;
        // Reads floatData whatever attribType says, so it must hold numPoints * numComponents
        // floats: 10 points of 3 components copy 30. numPoints is not compared with the points
        // added.
        a.values.assign(cu->floatData, cu->floatData + numPoints * cu->numComponents);
        attributeOrder.emplace_back(cu->name);
        return true;
    }
    bool addLine(const int32_t* indices, int32_t size) override {
        // Indices are stored without being compared with positions, so a test has to check their
        // range itself. Each call counts as one primitive, even with size 0.
        strips.emplace_back(indices, indices + size);
        return true;
    }
    bool setBoundingBox(const BoundingBox& box) override {
        boundingBox = box;
        // Only the last box is kept; the count tells a box of zeros that was set from one never
        // set, and shows repeated calls.
        ++boundingBoxCalls;
        return true;
    }

    // The refusals below return false and record nothing, so points sent through addPoints would
    // simply be missing from positions.
    bool addPoints(const Position*, int32_t) override { return false; }
    int32_t getNumPoints() override { return static_cast<int32_t>(positions.size()); }
    bool setNormals(const Vector*, int32_t, int32_t) override { return false; }
    // Stays false even after setNormal, as hasColor does after setColor; only hasCustomAttibutes
    // follows what was recorded.
    bool hasNormal() override { return false; }
    bool setColors(const Color*, int32_t, int32_t) override { return false; }
    bool hasColor() override { return false; }
    bool setTexCoord(const TexCoord*, int32_t, int32_t) override { return false; }
    bool setTexCoords(const TexCoord*, int32_t, int32_t, int32_t) override { return false; }
    bool hasTexCoord() override { return false; }
    int32_t getNumTexCoordLayers() override { return 0; }
    bool hasCustomAttibutes() override { return !attributes.empty(); }
    bool addTriangle(int32_t, int32_t, int32_t) override { return false; }
    bool addTriangles(const int32_t*, int32_t) override { return false; }
    bool addParticleSystem(int32_t, int32_t) override { return false; }
    bool addLines(const int32_t*, int32_t*, int32_t) override { return false; }
    int32_t getNumPrimitives() override { return static_cast<int32_t>(strips.size()); }
    bool addGroup(const SOP_GroupType&, const char*) override { return false; }
    bool destroyGroup(const SOP_GroupType&, const char*) override { return false; }
    bool addPointToGroup(int, const char*) override { return false; }
    bool addPrimToGroup(int, const char*) override { return false; }
    bool addToGroup(int, const SOP_GroupType&, const char*) override { return false; }
    bool discardFromPointGroup(int, const char*) override { return false; }
    bool discardFromPrimGroup(int, const char*) override { return false; }
    bool discardFromGroup(int, const SOP_GroupType&, const char*) override { return false; }

    std::vector<Position> positions;
    std::vector<Vector> normals;
    std::vector<Color> colors;
    std::map<std::string, Attribute> attributes;
    // The map sorts by name, so the order of the calls is kept here.
    std::vector<std::string> attributeOrder;
    std::vector<std::vector<int32_t>> strips;
    BoundingBox boundingBox{0, 0, 0, 0, 0, 0};
    int boundingBoxCalls = 0;
};

}  // namespace qv::readers::testing
