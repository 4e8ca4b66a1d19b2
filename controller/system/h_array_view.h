// Reaches an array's elements by index through its own reference to the array's block, as
// the array held them when the view was made.
#pragma once

#include <cstdint>

#include "controller/system/defines/a_mem.h"

namespace hsdsp {

template <class T>
class HArray;

template <class T>
class HArrayView {
  public:
    explicit HArrayView(const HArray<T>& array) : data_(array.data_), count_(array.count_) {}

    // The element at index, or null outside 0..count - 1.
    T* GetAt(std::int32_t index) const {
        return index >= 0 && index < count_ ? data_.GetData() + index : nullptr;
    }
    std::int32_t GetCount() const { return count_; }

  private:
    AMem<T> data_;
    std::int32_t count_;
};

}  // namespace hsdsp
