/*
 * Checks DspTable, a bounded list of controllers keyed by address and caseless name, through adds,
 * removals, copies and the final Clear. The single-threaded tests drive it with a tick count they
 * set by hand, so entries age by exact amounts, and compare ordered snapshots. The last test swaps
 * in a clock that advances with each reading and lets two writers work while the main thread
 * copies.
 */
#include "controller/client/dsp_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "controller/system/collation.h"
#include "testing/controller/seen_controllers.h"

namespace hsdsp {
namespace {

using testing::Seen;

// A table on a clock that only moves when the test moves it.
class DspTableTest : public ::testing::Test {
  protected:
    std::vector<Seen> Copy() { return testing::SeenControllers(table); }

    // Must stay declared before table: members are built in this order, and the table's clock
    // reads now through this.
    std::uint32_t now = 1000;
    DspTable table{[this] { return now; }};
};

TEST_F(DspTableTest, AddsInOrderAndRefreshesByAddressAndCaselessName) {
    table.AddOrRefresh("Laser", 0x0A000001, 1);
    table.AddOrRefresh("Beam", 0x0A000002, 2);
    table.AddOrRefresh("LASER", 0x0A000001, 3);  // same controller: info refreshed
    table.AddOrRefresh("Laser", 0x0A000003, 4);  // the same name elsewhere is another entry
    table.AddOrRefresh("Laser2", 0x0A000001, 5);
    EXPECT_EQ(Copy(), (std::vector<Seen>{{"Laser", 0x0A000001, 3},
                                         {"Beam", 0x0A000002, 2},
                                         {"Laser", 0x0A000003, 4},
                                         {"Laser2", 0x0A000001, 5}}));
}

TEST_F(DspTableTest, RemoveTakesTheFirstEntryOfTheAddressAndKeepsTheOrder) {
    table.AddOrRefresh("A", 1, 0);
    table.AddOrRefresh("B", 2, 0);
    table.AddOrRefresh("C", 1, 0);
    table.AddOrRefresh("D", 3, 0);
    // A and C share address 1 under different names; only A, added first, goes.
    table.Remove(1);
    EXPECT_EQ(Copy(), (std::vector<Seen>{{"B", 2, 0}, {"C", 1, 0}, {"D", 3, 0}}));
    table.Remove(9);
    table.Remove(2);
    EXPECT_EQ(Copy(), (std::vector<Seen>{{"C", 1, 0}, {"D", 3, 0}}));
}

TEST_F(DspTableTest, EntriesAgeOutAfterThreeHundredSecondsUnlessHeardAgain) {
    // Across the wrap of the 32-bit tick count as well.
    for (const std::uint32_t start : {1000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        DspTable aged{[this] { return now; }};
        now = start;
        aged.AddOrRefresh("Old", 1, 0);
        aged.AddOrRefresh("Kept", 2, 0);
        // With start 0xFFFFFF00, 256 ticks before the wrap, now becomes 19744 here. Ages must be
        // unsigned 32-bit differences: later 29744 - 0xFFFFFF00 gives 30000, where comparing the
        // raw tick values would misjudge the entry.
        now = start + 20000;
        aged.AddOrRefresh("kept", 2, 7);
        aged.AddOrRefresh("New", 3, 0);

        now = start + 29999;
        EXPECT_EQ(aged.CopyOut().GetCount(), 3) << "heard 29999 ticks ago: still there";
        // The limit is inclusive: Old, aged exactly 30000, is dropped, while Kept was heard again
        // 10000 ticks ago.
        now = start + 30000;
        HArray<DspTableEntry> copy = aged.CopyOut();
        ASSERT_EQ(copy.GetCount(), 2);
        // The refresh came as "kept", yet the first spelling stays while info and lastSeen take
        // the new values.
        EXPECT_EQ(std::string(copy.GetAt(0)->name.GetText()), "Kept");
        EXPECT_EQ(copy.GetAt(0)->info, 7u);
        EXPECT_EQ(copy.GetAt(0)->lastSeen, start + 20000);
        EXPECT_EQ(std::string(copy.GetAt(1)->name.GetText()), "New");

        now = start + 50000;
        EXPECT_EQ(aged.CopyOut().GetCount(), 0);
    }
}

TEST_F(DspTableTest, AnAgedEntryIsReplacedNotRefreshed) {
    table.AddOrRefresh("A", 1, 1);
    table.AddOrRefresh("B", 2, 2);
    now += 30000;
    table.AddOrRefresh("A", 1, 3);
    table.Remove(2);  // aged already: nothing else goes
    table.AddOrRefresh("C", 4, 4);
    EXPECT_EQ(Copy(), (std::vector<Seen>{{"A", 1, 3}, {"C", 4, 4}}));
}

TEST_F(DspTableTest, ClearClosesTheTableForGood) {
    table.AddOrRefresh("A", 1, 0);
    table.Clear();
    EXPECT_TRUE(table.IsClosed());
    EXPECT_TRUE(Copy().empty());
    table.AddOrRefresh("B", 2, 0);
    table.Remove(2);
    table.Clear();
    EXPECT_TRUE(Copy().empty());
}

TEST_F(DspTableTest, IsBoundedAndPushesOutTheLeastRecentlyHeard) {
    for (std::uint32_t i = 0; i < DspTable::kMaxEntries; ++i) {
        table.AddOrRefresh(("c" + std::to_string(i)).c_str(), 100 + i, 0);
        // One tick per entry gives each a distinct age. This needs kMaxEntries below 30000, or the
        // first entries would age out before the bound is tested.
        ++now;
    }
    table.AddOrRefresh("c0", 100, 1);  // heard again: now the most recent
    table.AddOrRefresh("late", 7, 0);
    // The late entries displace c1 (tick 1001), then c2 (tick 1002). The refreshed c0 keeps its
    // place at the front, so position does not tell how recently an entry was heard.
    table.AddOrRefresh("later", 8, 0);
    const std::vector<Seen> seen = Copy();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(DspTable::kMaxEntries));
    EXPECT_EQ(seen[0], (Seen{"c0", 100, 1}));
    EXPECT_EQ(seen[1], (Seen{"c3", 103, 0})) << "c1 and c2 were heard longest ago";
    EXPECT_EQ(seen[seen.size() - 2], (Seen{"late", 7, 0}));
    EXPECT_EQ(seen.back(), (Seen{"later", 8, 0}));
}

// Discovery writes while callers copy; every copy is a consistent table.
TEST(DspTableThreadsTest, UpdatesAndCopiesFromSeveralThreads) {
    std::atomic<std::uint32_t> ticks{0};
    DspTable table{[&] { return ticks.fetch_add(1, std::memory_order_relaxed); }};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (std::uint32_t w = 0; w < 2; ++w) {
        writers.emplace_back([&table, &stop, w] {
            for (std::uint32_t i = 0; !stop.load(); ++i) {
                const std::uint32_t address = 1 + (i % 40);
                table.AddOrRefresh(w == 0 ? "Shared" : "shared", address, i);
                // As 3 and 40 share no factor, the removals reach each of the 40 addresses within
                // 120 rounds.
                if (i % 3 == 0) {
                    table.Remove(address);
                }
            }
        });
    }
    for (int i = 0; i < 5000; ++i) {
        const HArray<DspTableEntry> copy = table.CopyOut();
        ASSERT_LE(copy.GetCount(), 40);
        std::vector<bool> seen(41, false);
        for (const DspTableEntry& e : copy.Elements()) {
            ASSERT_TRUE(StrEqualNoCase(e.name.GetText(), "shared"));
            ASSERT_FALSE(seen.at(e.address)) << "one entry per address and name";
            seen[e.address] = true;
        }
    }
    // Clearing while the writers still run lets their further adds meet a closed table; the final
    // count of 0 shows that none got in.
    table.Clear();
    stop = true;
    for (std::thread& t : writers) {
        t.join();
    }
    EXPECT_EQ(table.CopyOut().GetCount(), 0);
}

}  // namespace
}  // namespace hsdsp
