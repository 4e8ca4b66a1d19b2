// The stream writer: plays the builder's frames into the output channels, slice after slice,
// through the channel delays, and asks for the next frame when one ends. Its read position
// and delay lines persist between cooks so frames span time slices seamlessly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "laser_output/engine/delay_lines.h"
#include "laser_output/engine/frame_builder.h"
#include "laser_output/engine/laser_parameters.h"
#include "laser_output/engine/output_channels.h"

namespace qv::laser {

class StreamWriter {
  public:
    // Output channel name to the host's buffer of this slice.
    using ChannelMap = std::map<std::string, float*>;

    StreamWriter() { setSettings(LaserParameters{}); }
    // The cook's delays and debug ticks.
    void setSettings(const LaserParameters& p);

    // Writes numSamples of every channel. When the frame playing ends, startFrame makes the
    // next one in the builder, at most once a slice; a frame used up again plays again. False,
    // with nothing written, when x, y, r, g or b is missing from the map.
    bool write(const ChannelMap& channels, int32_t numSamples, FrameBuilder& frames,
               const std::function<void()>& startFrame);

  private:
    struct Settings {
        int32_t outputRate;
        double colorDelay;
        double dgcOutputDelay;
        double brushDelay;
        bool debugTicks;
        double debugTickInterval;
    };

    int32_t msToSamples(double ms) const;
    // The host's buffers of the slice; none when x, y, r, g or b is missing.
    static std::optional<OutputChannels> bindOutputs(const ChannelMap& channels);
    // The cook's delays, for the optional channels that are bound.
    void setDelaysFor(const OutputChannels& out);
    // The next-frame policy once the frame playing is used up: the builder's next part, else
    // a new frame (once a slice), else a streamed frame again from its start.
    void moveToNextFrame(FrameBuilder& frames, const std::function<void()>& startFrame,
                         bool& startAllowed);
    // What plays at position `at` of the played frame (its padding before, its samples or its
    // padding after), and how many samples of it are available from there.
    static StretchSource stretchAt(const FrameBuilder& frames, std::size_t at,
                                   std::size_t& available);
    // count samples of the played frame from the read position into the outputs from sample
    // k on, through the delays.
    void writePlayed(const FrameBuilder& frames, int32_t count, const OutputChannels& out,
                     int32_t k);
    // The debug ticks over those count samples.
    void markTicks(const FrameBuilder& frames, int32_t count, const OutputChannels& out,
                   int32_t k) const;
    // count samples of the source into the outputs from sample `at` on, undelayed.
    static void writeStretch(const StretchSource& source, int32_t count, const OutputChannels& out,
                             int32_t at);

    Settings settings;
    // The read position in what the builder plays.
    uint32_t readIndex = 0;
    DelayLines delays;
};

}  // namespace qv::laser
