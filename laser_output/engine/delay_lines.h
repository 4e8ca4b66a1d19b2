// The output's channel delays: positions, colours, DGC and brush each pass through a line of
// their own, so that the colour, DGC and brush channels shift against the positions. The
// lines persist between cooks so that delays span slices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "laser_output/engine/delay_line.h"
#include "laser_output/engine/frame_channels.h"
#include "laser_output/engine/laser_color.h"
#include "laser_output/engine/output_channels.h"

namespace qv::laser {

class DelayLines {
  public:
    // This slice's delays in samples; those of an absent DGC or brush channel are 0.
    void setDelays(int32_t colorDelay, int32_t dgcDelay, int32_t brushDelay);
    // False when every line has length 0 and would pass values through untouched.
    bool delaying() const;
    // count samples of the source through the lines into the outputs from sample `at` on.
    void write(const StretchSource& source, int32_t count, const OutputChannels& out, int32_t at);

  private:
    long positionLength = 0;
    long colorLength = 0;
    long dgcLength = 0;
    long brushLength = 0;
    // A line per output row, each with its group's length: the rows step in bulk copies.
    DelayLine<float> xLine;
    DelayLine<float> yLine;
    DelayLine<float> rLine;
    DelayLine<float> gLine;
    DelayLine<float> bLine;
    DelayLine<float> yellowLine;
    DelayLine<float> dgcLine;
    DelayLine<float> brushLine;
    // A row the source does not hold as such (the DGC values, copies of one sample).
    std::vector<float> made;
    // Where a row goes that the output lacks: its line steps all the same, so that the row
    // comes out right should the output gain it.
    std::vector<float> unshown;
};

}  // namespace qv::laser
