// A lookup curve: an immutable block of values that every copy shares. Settings records copy
// it for nothing, and a frame keeps the curve it started with whatever later cooks read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace qv::laser {

class LookupCurve {
  public:
    LookupCurve() = default;
    LookupCurve(std::vector<float> values)
        : block(values.empty() ? nullptr
                               : std::make_shared<const std::vector<float>>(std::move(values))) {}
    LookupCurve(std::initializer_list<float> values) : LookupCurve(std::vector<float>(values)) {}

    std::span<const float> values() const {
        return block ? std::span<const float>(*block) : std::span<const float>();
    }
    operator std::span<const float>() const { return values(); }
    std::size_t size() const { return block ? block->size() : 0; }
    bool empty() const { return size() == 0; }
    float operator[](std::size_t i) const { return (*block)[i]; }
    const float* begin() const { return values().data(); }
    const float* end() const { return values().data() + size(); }
    // Whether both are the same block, not only equal values.
    bool shares(const LookupCurve& other) const { return block == other.block; }

    bool operator==(const LookupCurve& other) const {
        const std::span<const float> a = values();
        const std::span<const float> b = other.values();
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

  private:
    std::shared_ptr<const std::vector<float>> block;
};

}  // namespace qv::laser
