// A position in an HArray. It holds its own reference to the array's block, so the elements it
// sees stay alive when the array is resized or emptied under it.
#pragma once

#include <cstdint>
#include <utility>

#include "controller/system/defines/a_mem.h"

namespace hsdsp {

template <class T>
class HArray;

template <class T>
class HArrayIter {
  public:
    // An iterator at the end.
    HArrayIter() = default;
    // Copies share the block; there is no cheaper move, as a moved-from block would leave
    // current dangling.
    HArrayIter(const HArrayIter&) = default;
    HArrayIter& operator=(const HArrayIter&) = default;
    ~HArrayIter() = default;

    // The current element, null at the end.
    T* Get() const { return current_; }
    void Next() {
        if (current_ == nullptr) {
            return;
        }
        if (++index_ < end_) {
            ++current_;
        } else {
            Reset();
        }
    }
    std::int32_t GetIndex() const { return index_; }
    std::int32_t GetEnd() const { return end_; }
    void Reset() {
        data_.Reset();
        current_ = nullptr;
        index_ = 0;
        end_ = 0;
    }

  private:
    friend class HArray<T>;

    HArrayIter(AMem<T> data, std::int32_t index, std::int32_t end)
        : data_(std::move(data)),
          current_(index < end ? data_.GetData() + index : nullptr),
          index_(index),
          end_(end) {}

    AMem<T> data_;
    T* current_ = nullptr;
    std::int32_t index_ = 0;
    std::int32_t end_ = 0;
};

}  // namespace hsdsp
