// The visualiser operator: cuts the laser streams of its input CHOP into frames and hands them
// to the visualiser senders on every cook.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "CHOP_CPlusPlusBase.h"
#include "visualiser/operator/stream_channels.h"
#include "visualiser/operator/stream_history.h"
#include "visualiser/senders/combined_visualization_sender.h"
#include "visualiser/senders/sender_environment.h"

namespace qv::glowscope {

// What the stream histories may take together: one second of 256 streams at 192 kHz fits.
inline constexpr uint64_t kHistoryBudgetBytes = uint64_t{1} << 30;

// Everything the cook reads from the parameters besides the target toggles.
struct CookSettings {
    double colorDelayMs = 0.0;
    bool ignoreMarkers = false;
    int64_t frameSize = 0;
};

class Glowscope : public CHOP_CPlusPlusBase {
  public:
    // The environment is the senders' seam; the host's instances use the real sockets.
    explicit Glowscope(const OP_NodeInfo* info, SenderEnvironment environment = {});
    ~Glowscope() override = default;

    void getGeneralInfo(CHOP_GeneralInfo* info, const OP_Inputs* inputs, void*) override;
    bool getOutputInfo(CHOP_OutputInfo* info, const OP_Inputs* inputs, void*) override;
    void execute(CHOP_Output* output, const OP_Inputs* inputs, void* reserved) override;

    int32_t getNumInfoCHOPChans(void*) override;
    void getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void*) override;
    bool getInfoDATSize(OP_InfoDATSize* size, void*) override;
    void getWarningString(OP_String* warning, void*) override;
    void getErrorString(OP_String* error, void*) override;
    void setupParameters(OP_ParameterManager* manager, void*) override;

    // A null input has no streams.
    static std::vector<StreamChannels> findStreams(const OP_CHOPInput* input);
    // Sets the stream-selection error on a malformed word; never clears it. Null reads as "".
    std::set<int32_t> parseStreamSelection(const char* text, int32_t completeCount);

    const std::map<int32_t, StreamHistory>& streamHistories() const { return histories_; }
    const CombinedVisualizationSender& sender() const { return sender_; }

  private:
    void cook(const OP_Inputs& inputs);
    void applyTargetToggles(const OP_Inputs& inputs);
    // True when the frame sent was cut at markers. historyBytes is what the histories take.
    bool cookStream(const OP_CHOPInput& input, const StreamChannels& stream,
                    const CookSettings& settings, uint64_t& historyBytes);
    // The stream's history, sized for one second at the whole-number rate; null, with the
    // memory warning raised and any old history of the stream dropped, when that size would
    // take the histories past their budget.
    StreamHistory* sizedHistory(int32_t stream, uint64_t wholeRate, const ChannelFormat& format,
                                uint64_t& historyBytes);

    CombinedVisualizationSender sender_;
    std::map<int32_t, StreamHistory> histories_;
    // A stream's slice of the input and the frame cut for it, kept for the next stream.
    SampleFrame slice_{xyRgbFormat(), 0};
    SampleFrame outgoing_{xyRgbFormat(), 0};
    int32_t streamCount_ = 0;
    int32_t markerCount_ = 0;
    bool channelNameError_ = false;
    bool streamSelectionError_ = false;
    // Warnings of the last cook with an input: selected streams that were skipped.
    bool unsentStreamSkipped_ = false;
    bool historyMemoryShort_ = false;
};

}  // namespace qv::glowscope
