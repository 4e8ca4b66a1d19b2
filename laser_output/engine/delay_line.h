// A delay line of n samples: once filled, each step returns the value given n steps
// earlier; while it holds fewer than n entries the value itself comes out.
#pragma once

#include <cstddef>
#include <deque>

template <class T>
class DelayLine {
  public:
    // n <= 0 passes the value through and leaves the line alone. A shrunken n drops the
    // surplus oldest entries in one step.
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
