// A delay line of n samples: once filled, each step returns the value given n steps
// earlier; while it holds fewer than n entries the value itself comes out. A ring buffer,
// so a filled line steps without allocating, one value at a time or a block in bulk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace qv::laser {

template <class T>
class DelayLine {
  public:
    // n <= 0 passes the value through and leaves the line alone. A shrunken n drops the
    // surplus oldest entries in one step.
    T delayValue(long n, const T& value) {
        if (n <= 0)
            return value;
        const std::size_t length = static_cast<std::size_t>(n);
        if (count >= length) {
            if (entries.size() != length)
                resize(length);
            T out = entries[head];
            entries[head] = value;
            head = head + 1 == length ? 0 : head + 1;
            return out;
        }
        if (count == entries.size()) {
            resize(std::min(length, std::max<std::size_t>(64, 2 * entries.size())));
        }
        std::size_t back = head + count;
        if (back >= entries.size())
            back -= entries.size();
        entries[back] = value;
        ++count;
        return value;
    }

    // delayValue on each value in order, each replaced by what comes out. Once the line is
    // full the values leave in bulk: what comes out is the line's entries and then the
    // values themselves, and the last n of all of them stay in the line.
    void delayBlock(long n, std::span<T> values) {
        if (n <= 0)
            return;
        const std::size_t length = static_cast<std::size_t>(n);
        std::size_t i = 0;
        for (; i < values.size() && count < length; ++i)
            values[i] = delayValue(n, values[i]);
        if (i == values.size())
            return;
        if (entries.size() != length)
            resize(length);
        // Oldest entry first, so the line reads as one stretch.
        std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(head),
                    entries.end());
        head = 0;
        const std::span<T> rest = values.subspan(i);
        const std::size_t r = rest.size();
        if (r >= length) {
            carry.assign(rest.end() - static_cast<std::ptrdiff_t>(length), rest.end());
            std::copy_backward(rest.begin(), rest.end() - static_cast<std::ptrdiff_t>(length),
                               rest.end());
            std::copy(entries.begin(), entries.end(), rest.begin());
            entries.swap(carry);
        } else {
            carry.assign(rest.begin(), rest.end());
            std::copy(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(r),
                      rest.begin());
            std::copy(entries.begin() + static_cast<std::ptrdiff_t>(r), entries.end(),
                      entries.begin());
            std::copy(carry.begin(), carry.end(), entries.end() - static_cast<std::ptrdiff_t>(r));
        }
    }

    std::size_t size() const { return count; }

  private:
    // New storage of the given capacity holding the newest entries that fit, oldest first.
    void resize(std::size_t capacity) {
        std::vector<T> moved(capacity);
        const std::size_t kept = std::min(count, capacity);
        for (std::size_t i = 0; i < kept; ++i) {
            moved[i] = entries[(head + count - kept + i) % entries.size()];
        }
        entries = std::move(moved);
        head = 0;
        count = kept;
    }

    std::vector<T> entries;
    std::size_t head = 0;
    std::size_t count = 0;
    // Scratch of delayBlock, kept so a steady stream does not allocate.
    std::vector<T> carry;
};

}  // namespace qv::laser
