#pragma once

// The visualiser operator's cook as it stood before the target table and speed rework, kept
// only so the benchmark can show the speed-up against it in the same run: fresh frames for
// every stream of every cook, on the first version of the senders.

#include <cstdint>
#include <map>

#include "CHOP_CPlusPlusBase.h"
#include "bench/senders_first_version.h"
#include "visualiser/operator/stream_channels.h"
#include "visualiser/operator/stream_history.h"

namespace first_version {

class GlowscopeCook {
  public:
    explicit GlowscopeCook(const qv::SenderEnvironment& environment);

    // The operator's cook on the inputs of a node whose parameters a Glowscope declared.
    void cook(const OP_Inputs& inputs);

  private:
    struct Settings {
        double colorDelayMs = 0.0;
        bool ignoreMarkers = false;
        std::int64_t frameSize = 0;
    };

    bool cookStream(const OP_CHOPInput& input, const qv::glowscope::StreamChannels& stream,
                    const Settings& settings, std::uint64_t& historyBytes);
    qv::glowscope::StreamHistory* sizedHistory(std::int32_t stream, std::uint64_t wholeRate,
                                               const qv::ChannelFormat& format,
                                               std::uint64_t& historyBytes);

    CombinedSender sender_;
    std::map<std::int32_t, qv::glowscope::StreamHistory> histories_;
    std::int32_t streamCount_ = 0;
    std::int32_t markerCount_ = 0;
};

}  // namespace first_version
