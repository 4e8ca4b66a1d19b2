/*
 * Keeps the heard controllers in one array behind one lock. Find serves both as lookup and as
 * ageing: adding, removing and copying all go through it and drop aged entries on the way. Those
 * callers read the clock first and then lock. The closed flag is set under the lock but can be
 * read without it, which lets calls on a closed table return early.
 */
#include "controller/client/dsp_table.h"

#include <cstdlib>
#include <utility>

#include "controller/system/collation.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/never_destroyed.h"
#include "controller/system/sys_clock.h"
#include "platform/library_threads.h"

namespace hsdsp {

DspTable::DspTable(TickSource ticks) : ticks_(std::move(ticks)) {}

DspTable::~DspTable() {
    LMutexLock hold(lock_);
    entries_.RemoveAll();
    closed_.store(true, std::memory_order_release);
}

std::uint32_t DspTable::Now() const {
    return ticks_ ? ticks_() : GetSysTicks();
}

void DspTable::AddOrRefresh(const AString& name, std::uint32_t address, std::uint32_t info) {
    if (IsClosed()) {
        return;
    }
    const std::uint32_t now = Now();
    LMutexLock hold(lock_);
    // Tested again under the lock, since Clear may have run after the first test; otherwise an
    // entry could be added to a closed table.
    if (IsClosed()) {
        return;
    }
    // Address and name must both match, so a known address under a new name becomes a second
    // entry.
    const HArrayIter<DspTableEntry> found = Find(now, name.GetText(), true, address, true);
    if (DspTableEntry* entry = found.Get()) {
        entry->lastSeen = now;
        entry->info = info;
        return;
    }
    // The failed search has walked the whole table, so aged entries it could remove are gone
    // before one still current is pushed out.
    if (entries_.GetCount() >= kMaxEntries) {
        DropLeastRecentlyHeard(now);
    }
    entries_.Append(DspTableEntry{name, address, info, now});
}

void DspTable::Remove(std::uint32_t address) {
    if (IsClosed()) {
        return;
    }
    const std::uint32_t now = Now();
    LMutexLock hold(lock_);
    // No second test for closed is needed: a cleared table is empty and the search finds nothing.
    const HArrayIter<DspTableEntry> found = Find(now, nullptr, false, address, true);
    if (found.Get() != nullptr) {
        entries_.Remove(found);
    }
}

void DspTable::Clear() {
    if (IsClosed()) {
        return;
    }
    LMutexLock hold(lock_);
    if (IsClosed()) {
        return;
    }
    closed_.store(true, std::memory_order_release);
    entries_.RemoveAll();
}

HArray<DspTableEntry> DspTable::CopyOut() {
    const std::uint32_t now = Now();
    LMutexLock hold(lock_);
    // With neither name nor address nothing matches, so this walk only drops aged entries.
    Find(now, nullptr, false, 0, false);
    return entries_;
}

HArrayIter<DspTableEntry> DspTable::Find(std::uint32_t now, const char* name, bool byName,
                                         std::uint32_t address, bool byAddress) {
    // May wrap below zero: at tick 100 an entry stamped 29900 ticks before the counter wrapped is
    // exactly 30000 old and goes, one stamped a tick later stays.
    const std::uint32_t limit = now - kAgeTicks;
    HArrayIter<DspTableEntry> it = entries_.Begin();
    while (const DspTableEntry* entry = it.Get()) {
        // Wrapping difference: the entry was last heard kAgeTicks ago or earlier.
        if (static_cast<std::int32_t>(limit - entry->lastSeen) >= 0) {
            // A removal that cannot shrink the block leaves the entry; the walk goes past it
            // rather than round again.
            if (entries_.Remove(it)) {
                // The iterator stood on the removed entry, so the walk starts over.
                it = entries_.Begin();
            } else {
                it.Next();
            }
            continue;
        }
        const bool matches = (byName || byAddress) && (!byAddress || entry->address == address) &&
                             (!byName || StrEqualNoCase(entry->name.GetText(), name));
        if (matches) {
            return it;
        }
        it.Next();
    }
    return {};
}

void DspTable::DropLeastRecentlyHeard(std::uint32_t now) {
    HArrayIter<DspTableEntry> oldest;
    std::int32_t oldestAge = 0;
    for (HArrayIter<DspTableEntry> it = entries_.Begin(); it.Get() != nullptr; it.Next()) {
        // Signed: an entry refreshed after now was read is younger than every other.
        const auto age = static_cast<std::int32_t>(now - it.Get()->lastSeen);
        // Of equally old entries the earlier one goes.
        if (oldest.Get() == nullptr || age > oldestAge) {
            oldest = it;
            oldestAge = age;
        }
    }
    if (oldest.Get() != nullptr) {
        entries_.Remove(oldest);
    }
}

DspTable& ProcessDspTable() {
    static DspTable& table = []() -> DspTable& {
        static NeverDestroyed<DspTable> made;
        std::atexit([] {
            // A thread ended in the middle of a call might have left the lock held, and Clear
            // would then wait on it.
            if (!qv::platform::exitHasEndedOtherThreads())
                ProcessDspTable().Clear();
        });
        return made.get();
    }();
    return table;
}

}  // namespace hsdsp
