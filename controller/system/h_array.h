// A growable array of values in one shared block: every element up to the capacity is
// constructed, and iterators and views share the block with the array.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "controller/system/defines/a_mem.h"
#include "controller/system/h_array_iter.h"
#include "controller/system/h_array_view.h"

namespace hsdsp {

template <class T>
class HArray {
  public:
    explicit HArray(std::int32_t initialCount = 0, std::int32_t growStep = 0)
        : growStep_(growStep) {
        SetSize(initialCount);
    }
    // A copy owns a block of its own; when that block cannot be had the copy is empty.
    HArray(const HArray& other) : growStep_(other.growStep_) {
        if (SetSize(other.count_)) {
            std::copy_n(other.data_.GetData(), count_, data_.GetData());
        }
    }
    // Leaves this array as it was when the copy cannot be made.
    HArray& operator=(const HArray& other) {
        if (&other != this) {
            HArray copy(other);
            if (copy.count_ == other.count_) {
                *this = std::move(copy);
            }
        }
        return *this;
    }
    HArray(HArray&& other) noexcept
        : data_(std::move(other.data_)),
          capacity_(std::exchange(other.capacity_, 0)),
          count_(std::exchange(other.count_, 0)),
          growStep_(other.growStep_) {}
    HArray& operator=(HArray&& other) noexcept {
        if (&other != this) {
            data_.Take(other.data_);
            capacity_ = std::exchange(other.capacity_, 0);
            count_ = std::exchange(other.count_, 0);
            growStep_ = other.growStep_;
        }
        return *this;
    }
    ~HArray() = default;

    // False, with the array unchanged, when a needed block cannot be had.
    bool SetSize(std::int64_t n) {
        const std::int64_t step = std::max(growStep_, 0);
        if (n <= 0) {
            data_.Reset();
            capacity_ = 0;
            count_ = 0;
            return true;
        }
        if (n <= capacity_ && capacity_ - n <= step) {
            count_ = static_cast<std::int32_t>(n);
            return true;
        }
        constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
        if (n > kMaxCount) {
            return false;
        }
        const std::int64_t capacity = std::max(n + (step + 1) / 2, step);
        if (capacity > kMaxCount) {
            return false;
        }
        AMem<T> block;
        T* elements = block.Alloc(capacity);
        if (elements == nullptr) {
            return false;
        }
        std::copy_n(data_.GetData(), std::min<std::int64_t>(count_, n), elements);
        data_ = std::move(block);
        capacity_ = static_cast<std::int32_t>(capacity);
        count_ = static_cast<std::int32_t>(n);
        return true;
    }
    std::int32_t GetCount() const { return count_; }
    std::int32_t GetCapacity() const { return capacity_; }

    HArrayIter<T> Begin() const {
        return data_ ? HArrayIter<T>(data_, 0, count_) : HArrayIter<T>();
    }

    // Inserts n elements at the iterator's place, each a copy of value when one is given.
    // False for a negative n or an iterator that is not on this array's block and range.
    bool Insert(const HArrayIter<T>& at, std::int32_t n, const T* value) {
        return IsOnThis(at) && InsertAt(at.index_, n, value);
    }
    bool Append(const T& value) { return InsertAt(count_, 1, &value); }
    // Removes the element at the iterator's place; false when the iterator is not on one of
    // this array's elements.
    bool Remove(const HArrayIter<T>& at) {
        return IsOnThis(at) && at.index_ < count_ && RemoveAt(at.index_);
    }
    void RemoveAll() { SetSize(0); }

    // The element at index, or null outside 0..count - 1.
    T* GetAt(std::int32_t index) { return index >= 0 && index < count_ ? Data() + index : nullptr; }
    const T* GetAt(std::int32_t index) const {
        return index >= 0 && index < count_ ? Data() + index : nullptr;
    }
    std::span<T> Elements() { return {Data(), static_cast<std::size_t>(count_)}; }
    std::span<const T> Elements() const { return {Data(), static_cast<std::size_t>(count_)}; }

    // Removes the last element and hands it back; nothing when the array is empty or cannot
    // be shrunk.
    std::optional<T> TakeLast() {
        if (count_ == 0) {
            return std::nullopt;
        }
        T last = std::move(Data()[count_ - 1]);
        if (!SetSize(count_ - 1)) {
            Data()[count_ - 1] = std::move(last);
            return std::nullopt;
        }
        return last;
    }

    // Quicksort by less; equal elements end in no fixed order. A less that is not a strict
    // order still leaves the elements in place, in some order.
    template <class Less>
    void Sort(Less less) {
        if (count_ > 1) {
            SortRange(less, 0, count_ - 1);
        }
    }

  private:
    friend class HArrayView<T>;

    T* Data() const { return data_.GetData(); }

    bool IsOnThis(const HArrayIter<T>& at) const {
        return at.data_ == data_ && at.index_ >= 0 && at.index_ <= count_;
    }

    bool InsertAt(std::int32_t index, std::int32_t n, const T* value) {
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        // The value may be one of this array's elements, which growing frees or moving shifts.
        std::optional<T> copy;
        if (value != nullptr) {
            copy.emplace(*value);
        }
        const std::int32_t oldCount = count_;
        if (!SetSize(std::int64_t{count_} + n)) {
            return false;
        }
        T* elements = Data();
        std::copy_backward(elements + index, elements + oldCount, elements + oldCount + n);
        if (copy) {
            std::fill_n(elements + index, n, *copy);
        }
        return true;
    }

    bool RemoveAt(std::int32_t index) {
        T* elements = Data();
        T removed = std::move(elements[index]);
        std::move(elements + index + 1, elements + count_, elements + index);
        if (!SetSize(count_ - 1)) {
            std::move_backward(elements + index, elements + count_ - 1, elements + count_);
            elements[index] = std::move(removed);
            return false;
        }
        return true;
    }

    // Hoare partition around the middle element, whose index follows it through swaps. The
    // scans stop at the range's ends so that no comparison reads outside it.
    template <class Less>
    void SortRange(Less& less, std::int32_t lo, std::int32_t hi) {
        T* elements = Data();
        while (lo < hi) {
            std::int32_t i = lo;
            std::int32_t j = hi;
            std::int32_t p = lo + (hi - lo) / 2;
            while (i <= j) {
                while (i < hi && less(elements[i], elements[p])) {
                    ++i;
                }
                while (j > lo && less(elements[p], elements[j])) {
                    --j;
                }
                if (i <= j) {
                    if (p == i) {
                        p = j;
                    } else if (p == j) {
                        p = i;
                    }
                    std::swap(elements[i], elements[j]);
                    ++i;
                    --j;
                }
            }
            // The smaller side recursively and the larger in this loop keep the stack shallow.
            if (j - lo < hi - i) {
                SortRange(less, lo, j);
                lo = i;
            } else {
                SortRange(less, i, hi);
                hi = j;
            }
        }
    }

    AMem<T> data_;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    std::int32_t growStep_ = 0;
};

}  // namespace hsdsp
