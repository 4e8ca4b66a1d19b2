// The laser point attributes of one point, each there or missing. Read and written by id as
// an array of std::optional<float> would be, in half its size: a frame's points are written
// once for every frame and a long frame holds many of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace qv::laser {

enum PointAttribute : int {
    StepSizeFactorAttribute = 0,
    CornerAttribute = 1,
    CornerHoldAddAttribute = 2,
    CornerHoldLookupFactorAttribute = 3,
    CornerPowerReduceAttribute = 4,
    DgcAttribute = 5,
    BrushAttribute = 6,
};

inline constexpr int PointAttributeCount = 7;

// SOP point-attribute names by attribute id.
inline constexpr std::array<const char*, PointAttributeCount> PointAttributeNames{
    "QvtStepSizeFactor",    "QvtCorner", "QvtCornerHoldAdd", "QvtCornerHoldLookupFactor",
    "QvtCornerPowerReduce", "QvtDGC",    "QvtBrush"};

class PointAttributes {
  public:
    // Attribute `id` of a point, to assign a value (or an empty optional) to.
    class Entry {
      public:
        Entry& operator=(float v) {
            owner.values[id] = v;
            owner.present = static_cast<uint8_t>(owner.present | bit());
            return *this;
        }
        Entry& operator=(std::optional<float> v) {
            if (v)
                return *this = *v;
            owner.present = static_cast<uint8_t>(owner.present & ~bit());
            return *this;
        }
        operator std::optional<float>() const { return std::as_const(owner)[id]; }

      private:
        friend class PointAttributes;
        Entry(PointAttributes& owner, int id) : owner(owner), id(id) {}
        uint8_t bit() const { return static_cast<uint8_t>(1u << id); }

        PointAttributes& owner;
        int id;
    };

    std::optional<float> operator[](int id) const {
        return (present >> id) & 1u ? std::optional<float>(values[id]) : std::nullopt;
    }
    Entry operator[](int id) { return Entry(*this, id); }

    bool has(int id) const { return (present >> id) & 1u; }
    float get(int id, float fallback) const { return has(id) ? values[id] : fallback; }

    // The same attributes there, with the same values.
    bool operator==(const PointAttributes& other) const {
        if (present != other.present)
            return false;
        for (int id = 0; id < PointAttributeCount; ++id) {
            if ((present >> id) & 1u && values[id] != other.values[id])
                return false;
        }
        return true;
    }

  private:
    std::array<float, PointAttributeCount> values{};
    uint8_t present = 0;
};

}  // namespace qv::laser
