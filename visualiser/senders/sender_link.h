// A target sender's resolved environment: the seams filled with the real thing where empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "visualiser/senders/sender_environment.h"

namespace qv {

class SenderLink {
  public:
    explicit SenderLink(SenderEnvironment environment);

    DatagramSink& sink() { return *sink_; }
    // The environment's seed; a seed from the clock when that source throws.
    std::uint32_t randomSeed() const;
    std::uint32_t tickCount() const { return tickCount_(); }

  private:
    std::shared_ptr<DatagramSink> sink_;
    std::function<std::uint32_t()> randomSeed_;
    std::function<std::uint32_t()> tickCount_;
};

// One draw from the platform's non-deterministic source, kept open for the process; it may
// throw where there is none.
std::uint32_t platformRandomSeed();
std::uint32_t clockSeed();
// Milliseconds since an arbitrary fixed start (the system's start where the clock says so).
std::uint32_t systemTickCount();

}  // namespace qv
