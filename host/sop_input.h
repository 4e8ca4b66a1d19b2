// Serves one SopGeometry (its own copy) through the OP_SOPInput of either SDK generation
// (Sdk names its types). Attribute value lists shorter than points x components read as
// zeros, so a plug-in never reads past them. Colours are served as point colours here; a
// generation with vertex or primitive colours serves those through colorsOf().
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_object_deletion.h"
#include "host/sop_geometry.h"

namespace qv::host {

// The constructor converts the geometry once into arrays of the SDK's own types, and the getters
// then hand out raw pointers into those members. The pointers hold only as long as this object
// lives, and nothing may resize the members after construction.
template <class Sdk>
class SopInputOf : public Sdk::OP_SOPInput {
    using Position = typename Sdk::Position;
    using Vector = typename Sdk::Vector;
    using Color = typename Sdk::Color;
    using AttribType = typename Sdk::AttribType;
    using PrimitiveType = typename Sdk::PrimitiveType;
    using NormalInfo = typename Sdk::SOP_NormalInfo;
    using ColorInfo = typename Sdk::SOP_ColorInfo;
    using TextureInfo = typename Sdk::SOP_TextureInfo;
    using PrimitiveInfo = typename Sdk::SOP_PrimitiveInfo;
    using CustomAttribData = typename Sdk::SOP_CustomAttribData;

  public:
    explicit SopInputOf(SopGeometry geometry, const char* path = "/sop", uint32_t id = 1)
        : Sdk::OP_SOPInput(), geometry_(std::move(geometry)), path_(path ? path : "") {
        // Padding has to come before the attribute loop below: resizing a value list later could
        // move it and leave intData or floatData dangling.
        geometry_.padAttributes();
        // Points into the member path_ rather than the caller's string, which may be gone after
        // construction.
        this->opPath = path_.c_str();
        this->opId = id;
        this->totalCooks = 1;

        for (const auto& p : geometry_.points)
            positions_.emplace_back(p.x, p.y, p.z);
        // Normals count only when there is exactly one per point. With any other number they are
        // dropped, and hasNormals() answers false.
        if (!geometry_.normals.empty() && geometry_.normals.size() == geometry_.points.size()) {
            for (const auto& n : geometry_.normals)
                normals_.emplace_back(n.x, n.y, n.z);
            normalInfo_.numNormals = static_cast<int32_t>(normals_.size());
            normalInfo_.normals = normals_.data();
        }
        for (const auto& c : geometry_.colors)
            colors_.emplace_back(c.r, c.g, c.b, c.a);
        colorInfo_.numColors = static_cast<int32_t>(colors_.size());
        colorInfo_.attribSet = Sdk::attribSet(geometry_.colorClass);
        colorInfo_.colors = colors_.empty() ? nullptr : colors_.data();

        // Every primitive's indices back to back; each primitive points into the list.
        for (const auto& primitive : geometry_.primitives)
            indices_.insert(indices_.end(), primitive.pointIndices.begin(),
                            primitive.pointIndices.end());
        // The joined list is complete before any pointer into it is taken, because growing it
        // could move it. Polygons {0, 1, 2} and {2, 3} give the list 0, 1, 2, 2, 3 with offsets 0
        // and 3.
        int32_t offset = 0;
        for (const auto& primitive : geometry_.primitives) {
            PrimitiveInfo info;
            info.numVertices = static_cast<int32_t>(primitive.pointIndices.size());
            // A primitive without points gets a null pointer, not the address where the next one
            // starts.
            info.pointIndices = info.numVertices > 0 ? indices_.data() + offset : nullptr;
            // Any value but Polygon's tells a plug-in the primitive is something else.
            info.type = primitive.type == SopPrimitiveType::Polygon ? PrimitiveType::Polygon
                                                                    : PrimitiveType{1};
            info.pointIndicesOffset = offset;
            // Compiled only for SDK generations whose primitive info has isClosed; the others get
            // no open or closed flag.
            if constexpr (requires { info.isClosed; })
                info.isClosed = primitive.closed;
            prims_.push_back(info);
            offset += info.numVertices;
        }
        this->myPrimsInfo = prims_.empty() ? nullptr : prims_.data();
        this->myPrimPointIndices = indices_.empty() ? nullptr : indices_.data();

        attributes_.reserve(geometry_.customAttributes.size());
        for (auto& attribute : geometry_.customAttributes) {
            const bool isInt = attribute.type == SopAttributeType::Int;
            // The name and the value pointers below refer to storage inside geometry_, so its
            // attributes must stay untouched from here on.
            CustomAttribData data(attribute.name.c_str(), attribute.numComponents,
                                  isInt ? AttribType::Int : AttribType::Float);
            if (isInt) {
                data.intData = attribute.intValues.data();
            } else {
                data.floatData = attribute.floatValues.data();
            }
            attributes_.push_back(data);
        }
    }
    // A copy would carry pointers such as opPath, myPrimsInfo and the attribute data that still
    // lead into the original's buffers.
    SopInputOf(const SopInputOf&) = delete;
    SopInputOf& operator=(const SopInputOf&) = delete;

    const SopGeometry& geometry() const { return geometry_; }

    int32_t getNumPoints() const override { return static_cast<int32_t>(positions_.size()); }
    // Counts indices, not distinct points: a point shared by two primitives counts twice.
    int32_t getNumVertices() const override { return static_cast<int32_t>(indices_.size()); }
    int32_t getNumPrimitives() const override { return static_cast<int32_t>(prims_.size()); }
    int32_t getNumCustomAttributes() const override {
        return static_cast<int32_t>(attributes_.size());
    }
    const Position* getPointPositions() const override {
        return positions_.empty() ? nullptr : positions_.data();
    }
    const NormalInfo* getNormals() const override {
        return normals_.empty() ? nullptr : &normalInfo_;
    }
    bool hasNormals() const override { return !normals_.empty(); }
    // Null when the colours belong to vertices or primitives, so hasColors() is then false even
    // though the geometry has colours.
    const ColorInfo* getColors() const override { return colorsOf(SopColorClass::Point); }
    bool hasColors() const override { return getColors() != nullptr; }
    const TextureInfo* getTextures() const override { return nullptr; }

    // A negative index or one past the last attribute gives null instead of reading outside the
    // list.
    const CustomAttribData* getCustomAttribute(int32_t index) const override {
        if (index < 0 || index >= getNumCustomAttributes())
            return nullptr;
        return &attributes_[static_cast<size_t>(index)];
    }
    // Compares case-sensitively and returns the first match, or null for an unknown or null name.
    const CustomAttribData* getCustomAttribute(const char* name) const override {
        if (!name)
            return nullptr;
        for (const auto& attribute : attributes_) {
            if (std::strcmp(attribute.name, name) == 0)
                return &attribute;
        }
        return nullptr;
    }

  protected:
    // There is one colour list with one class, so at most one of the three classes gets a non-null
    // answer.
    const ColorInfo* colorsOf(SopColorClass colorClass) const {
        return colors_.empty() || geometry_.colorClass != colorClass ? nullptr : &colorInfo_;
    }

  private:
    // Takes the slot a delete through the SDK's base would call. The body has no return statement,
    // so it relies on refuseHostObjectDeletion() not coming back.
    void* scalarDeletingDestructor(unsigned int) override {
        refuseHostObjectDeletion("OP_SOPInput");
    }

    // Owns the names and values that attributes_ points to; the other arrays are converted copies.
    SopGeometry geometry_;
    std::string path_;
    std::vector<Position> positions_;
    std::vector<Vector> normals_;
    NormalInfo normalInfo_;
    std::vector<Color> colors_;
    ColorInfo colorInfo_;
    std::vector<int32_t> indices_;
    std::vector<PrimitiveInfo> prims_;
    std::vector<CustomAttribData> attributes_;
};

}  // namespace qv::host
