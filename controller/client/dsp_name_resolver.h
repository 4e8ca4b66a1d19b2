// Turns what a caller names as the controller to connect to into its IPv4 address: a dotted
// quad, any text with a dotted quad in brackets, a controller name as discovery heard it, or
// nothing (the first controller seen). Names are compared in the controller character set,
// without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controller/client/dsp_table_entry.h"
#include "controller/system/a_string.h"
#include "controller/system/h_array.h"

namespace hsdsp {

class DspNameResolver {
  public:
    struct Source {
        // Ticks left of discovery's wait for the first answers; asking starts discovery.
        std::function<std::int32_t()> waitTime;
        // The controllers seen, in table order, names in the controller character set.
        std::function<HArray<DspTableEntry>()> entries;
        // Waits one tick before the table is looked at again.
        std::function<void()> sleepTick;
    };

    // preferredNameFragment (Windows-1252): with no name given, the last controller whose name
    // contains it wins over the first one; empty prefers nothing.
    explicit DspNameResolver(Source source, std::string preferredNameFragment = {});

    // The address of target, 0 when nothing matches. A null target is empty.
    std::uint32_t ResolveName(const char* target) const;
    // Looks name up among the controllers seen, waiting for discovery's first answers when
    // they are still due. On success the controller's address and its name in Windows-1252.
    bool FindDsp(const char* name, std::uint32_t& address, AString& entryName) const;

  private:
    // The entry that name picks, or -1.
    std::int32_t Pick(const HArray<DspTableEntry>& entries, std::uint32_t wanted,
                      const AString& dspName, bool waited) const;

    Source source_;
    AString preferredFragment_;
};

}  // namespace hsdsp
