// A delay line as its rule reads, one value at a time through a double-ended queue: the
// reference the engine's ring buffers are held against. While it holds fewer than n entries
// the value itself comes out, and a shrunken n drops the oldest surplus.
#pragma once

#include <cstddef>
#include <deque>

namespace qv::laser {

template <class T>
class QueueDelayLine {
  public:
    T delayValue(long n, const T& value) {
        if (n <= 0)
            return value;
        T out = value;
        while (entries.size() >= static_cast<std::size_t>(n)) {
            out = entries.front();
            entries.pop_front();
        }
        entries.push_back(value);
        return out;
    }

    std::size_t size() const { return entries.size(); }

  private:
    std::deque<T> entries;
};

}  // namespace qv::laser
