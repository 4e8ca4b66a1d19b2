// The output's channel delays: positions, colours, DGC and brush each pass through a line of
// their own, so that the colour, DGC and brush channels shift against the positions. The
// lines persist between cooks so that delays span slices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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
    DelayLine<std::pair<float, float>> positionLine;
    DelayLine<float> dgcLine;
    DelayLine<LaserColor> colorLine;
    DelayLine<float> brushLine;
    // One block of each channel group on its way through its line.
    std::vector<std::pair<float, float>> positionBlock;
    std::vector<LaserColor> colorBlock;
    std::vector<float> brushBlock;
    std::vector<float> dgcBlock;
};

}  // namespace qv::laser
