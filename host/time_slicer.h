// How many samples a time-sliced CHOP is asked for on each host frame: rate / fps, with the
// fractional remainder carried to the next frame so that no sample is lost or doubled.
#pragma once

#include <cstdint>
#include <optional>

namespace qv::host {

class TimeSlicer {
  public:
    // Samples for the next frame; empty when rate or fps is not a positive finite number or
    // the slice would be absurdly long. Rates and frame rates count to 1/1000.
    std::optional<int64_t> next(double rate, double fps);
    void reset() { carry_ = 0; }

  private:
    int64_t carry_ = 0;  // remainder, in units of 1/(fps x 1000) samples
    int64_t lastFps_ = 0;
};

}  // namespace qv::host
