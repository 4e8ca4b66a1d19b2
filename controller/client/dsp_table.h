// The process-wide table of the controllers that discovery has heard of. Discovery adds,
// refreshes and removes entries from its receiver task; everyone else reads copies. Entries
// not heard for 300 s go at the next walk over the table; once cleared, the table stays closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "controller/client/dsp_table_entry.h"
#include "controller/system/a_string.h"
#include "controller/system/h_array.h"
#include "controller/system/l_mutex.h"

namespace hsdsp {

class DspTable {
  public:
    using TickSource = std::function<std::uint32_t()>;

    // An entry last heard this many ticks of 10 ms ago or earlier is gone.
    static constexpr std::uint32_t kAgeTicks = 30000;
    // A network that announces more controllers than this pushes out the least recently
    // heard, so hostile announcements cannot grow the table without end.
    static constexpr std::int32_t kMaxEntries = 1024;

    // The ticks come from the framework's clock unless a test gives its own.
    explicit DspTable(TickSource ticks = {});
    DspTable(const DspTable&) = delete;
    DspTable& operator=(const DspTable&) = delete;
    // Empties and closes the table under its lock.
    ~DspTable();

    // Refreshes the entry with this address and a name equal without regard to case, or adds
    // one. Nothing when closed.
    void AddOrRefresh(const AString& name, std::uint32_t address, std::uint32_t info);
    // Removes the first entry with this address. Nothing when closed.
    void Remove(std::uint32_t address);
    // Empties the table and closes it for good.
    void Clear();
    // The entries in the order they were first added; empty when closed.
    HArray<DspTableEntry> CopyOut();
    bool IsClosed() const { return closed_.load(std::memory_order_acquire); }

  private:
    // The current entry, or an empty iterator; drops aged entries on its way. Lock held.
    HArrayIter<DspTableEntry> Find(std::uint32_t now, const char* name, bool byName,
                                   std::uint32_t address, bool byAddress);
    // Lock held.
    void DropLeastRecentlyHeard(std::uint32_t now);
    // Read before the table lock is taken: the clock's first read takes SystemLock, which is
    // never taken while the table lock is held.
    std::uint32_t Now() const;

    LMutex lock_;
    HArray<DspTableEntry> entries_{0, 16};
    std::atomic<bool> closed_{false};
    TickSource ticks_;
};

// The one table of the process. It is never destroyed, so a receiver that outlives the
// library's unloading still finds it; at exit it is cleared, which empties and closes it.
DspTable& ProcessDspTable();

}  // namespace hsdsp
