// A SOP output that records what a plug-in writes, for tests that do not need the host.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SOP_CPlusPlusBase.h"

namespace qv::readers::testing {

// Stores each call in public fields. addPoint grows positions, normals and colours together, so
// one index names the same point in all three; the setters use at(), which throws for an index
// that was never added.
class RecordingSopOutput : public SOP_Output {
  public:
    struct Attribute {
        int32_t components = 0;
        AttribType type = AttribType::Float;
        std::vector<float> values;
    };

    int32_t addPoint(const Position& pos) override {
        positions.push_back(pos);
        // Starts at zero so that a test can tell whether setNormal was called.
        normals.emplace_back(0.0f, 0.0f, 0.0f);
        colours.emplace_back();
        return static_cast<int32_t>(positions.size()) - 1;
    }
    bool setNormal(const Vector& n, int32_t i) override {
        normals.at(static_cast<std::size_t>(i)) = n;
        return true;
    }
    bool setColor(const Color& c, int32_t i) override {
        colours.at(static_cast<std::size_t>(i)) = c;
        return true;
    }
    bool setCustomAttribute(const SOP_CustomAttribData* cu, int32_t numPoints) override {
        Attribute& a = attributes[cu->name];
        a.components = cu->numComponents;
        a.type = cu->attribType;
        // Copies numPoints * numComponents floats, so 2 points with 1 component give 2 values, and
        // the caller may free its buffer afterwards.
        a.values.assign(cu->floatData, cu->floatData + numPoints * cu->numComponents);
        // The map sorts by name, so the order of the calls is kept here. A name written twice
        // appears twice in this list but once in the map.
        attributeOrder.emplace_back(cu->name);
        return true;
    }
    bool addLineStrip(const int32_t* indices, int32_t size) override {
        strips.emplace_back(indices, indices + size);
        return true;
    }
    bool setBoundingBox(const BoundingBox& box) override {
        boundingBox = box;
        ++boundingBoxCalls;
        return true;
    }

    std::vector<Position> positions;
    std::vector<Vector> normals;
    std::vector<Color> colours;
    std::map<std::string, Attribute> attributes;
    std::vector<std::string> attributeOrder;
    std::vector<std::vector<int32_t>> strips;
    BoundingBox boundingBox;
    int boundingBoxCalls = 0;
};

}  // namespace qv::readers::testing
