// A delay line of n samples: once filled, each step returns the value given n steps
// earlier; while it holds fewer than n entries the value itself comes out. A ring buffer of
// plain values, so a filled line steps a whole block with a few bulk copies and no allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace qv::laser {

template <class T>
class DelayLine {
    static_assert(std::is_trivially_copyable_v<T>, "values leave the line in bulk copies");

  public:
    // n <= 0 passes the value through and leaves the line alone. A shrunken n drops the
    // surplus oldest entries in one step.
    T delayValue(long n, const T& value) {
        T out;
        delay(n, std::span<const T>(&value, 1), std::span<T>(&out, 1));
        return out;
    }

    // delayValue on each value of `in` in order, what comes out written to `out` (of the same
    // size, apart from in). Once the line is full what comes out is the line's entries and
    // then the values themselves, and the last n of all of them stay in the line.
    void delay(long n, std::span<const T> in, std::span<T> out) {
        if (n <= 0) {
            std::copy(in.begin(), in.end(), out.begin());
            return;
        }
        // No step, so nothing is dropped either.
        if (in.empty())
            return;
        const std::size_t length = static_cast<std::size_t>(n);
        if (count > length || (count == length && entries.size() != length))
            keepNewest(length, length);
        // Filling up: the values pass through and join the line.
        std::size_t i = std::min(in.size(), length - count);
        if (i > 0) {
            if (entries.size() < count + i)
                keepNewest(
                    count,
                    std::min(length, std::max({std::size_t{64}, 2 * entries.size(), count + i})));
            std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(i), out.begin());
            put(in.first(i), (head + count) % entries.size());
            count += i;
        }
        if (i == in.size())
            return;
        if (entries.size() != length)
            keepNewest(length, length);
        // Full: each value takes the place of the entry it lets out.
        const std::span<const T> rest = in.subspan(i);
        const std::span<T> restOut = out.subspan(i);
        const std::size_t r = rest.size();
        const std::size_t swapped = std::min(r, length);
        take(head, restOut.first(swapped));
        if (r > length) {
            std::copy(rest.begin(), rest.end() - static_cast<std::ptrdiff_t>(length),
                      restOut.begin() + static_cast<std::ptrdiff_t>(length));
        }
        // The newest `swapped` values take the slots where they would have come to rest one
        // at a time.
        put(rest.last(swapped), (head + r - swapped) % length);
        head = (head + r) % length;
    }

    std::size_t size() const { return count; }

  private:
    // Copies `values` into the ring from slot `at` on, wrapping at its end.
    void put(std::span<const T> values, std::size_t at) {
        const std::size_t first = std::min(values.size(), entries.size() - at);
        std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(first),
                  entries.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(values.begin() + static_cast<std::ptrdiff_t>(first), values.end(),
                  entries.begin());
    }
    // Copies the ring's slots from `at` on into `values`, wrapping at its end.
    void take(std::size_t at, std::span<T> values) const {
        const std::size_t first = std::min(values.size(), entries.size() - at);
        std::copy(entries.begin() + static_cast<std::ptrdiff_t>(at),
                  entries.begin() + static_cast<std::ptrdiff_t>(at + first), values.begin());
        std::copy(entries.begin(),
                  entries.begin() + static_cast<std::ptrdiff_t>(values.size() - first),
                  values.begin() + static_cast<std::ptrdiff_t>(first));
    }
    // New storage of the given capacity holding the newest `kept` entries, oldest first.
    void keepNewest(std::size_t kept, std::size_t capacity) {
        kept = std::min(kept, count);
        std::vector<T> moved(capacity);
        if (kept > 0)
            take((head + count - kept) % entries.size(), std::span<T>(moved).first(kept));
        entries = std::move(moved);
        head = 0;
        count = kept;
    }

    std::vector<T> entries;
    std::size_t head = 0;
    std::size_t count = 0;
};

}  // namespace qv::laser
