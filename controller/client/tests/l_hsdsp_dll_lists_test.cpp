// The API object's name lists used from two threads at once. The object starts the process's
// discovery, which broadcasts: run only under scripts/isolated, with nothing but lo up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "controller/client/dsp_name_list.h"
#include "controller/client/dsp_table.h"
#include "controller/client/l_hsdsp_dll.h"
#include "controller/client/net_dsp_com_handler.h"
#include "testing/platform/require_only_loopback.h"

namespace hsdsp {
namespace {

// Every name that the list hands out, until it answers false; a list that never ends fails
// the test instead of hanging it.
std::vector<std::string> Walk(DspNameList& list) {
    constexpr std::size_t kMostNames = 100'000;
    std::vector<std::string> names;
    char name[64];
    while (names.size() < kMostNames && list.GetNext(name, sizeof name)) {
        names.emplace_back(name);
    }
    EXPECT_LT(names.size(), kMostNames) << "the list never ended";
    return names;
}

// What 300 announcements leave in the table (10.7.a.b each) and the lines a list makes of them,
// in table order. The object starts discovery, which broadcasts; it is stopped when the suite
// ends, so the tests after it hear none of its queries, and that stop is for good.
class LHSDspDllLists : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kControllers = 300;

    static void SetUpTestSuite() {
        for (std::uint32_t i = 0; i < kControllers; ++i) {
            const std::uint32_t address = 0x0A070000U + i;
            const std::string name = "Lister " + std::to_string(i);
            ProcessDspTable().AddOrRefresh(AString(name.c_str()), address, 0);
            Lines().push_back(name + " (10.7." + std::to_string(address >> 8 & 0xFF) + "." +
                              std::to_string(address & 0xFF) + ")");
        }
        // A controller without a name is left out of the list.
        ProcessDspTable().AddOrRefresh(AString(""), 0x0A07FF01U, 0);
        // Started here, as the objects' first calls would, so it runs for the suite alone.
        if (qv::testing::requireOnlyLoopback().ok())
            ProcessDspComHandler().Start(true);
    }
    static void TearDownTestSuite() { ProcessDspComHandler().Stop(); }

    void SetUp() override {
        const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
        ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    }

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // The lines of the 300 in the order walked; controllers other test programs run in the same
    // namespace may be listed too and are left out.
    static std::vector<std::string> Listers(DspNameList& list) {
        std::vector<std::string> mine;
        for (const std::string& line : Walk(list)) {
            if (line.rfind("Lister ", 0) == 0) {
                mine.push_back(line);
            }
            EXPECT_EQ(line.find("(10.7.255.1)"), std::string::npos) << line;
        }
        return mine;
    }
};

TEST_F(LHSDspDllLists, TwoThreadsListingTheControllersAtOnceEachGetWholeLines) {
    const std::vector<std::string>& lines = Lines();
    LHSDspDll dll(false);
    // One list for both threads, as the export has.
    DspNameList controllers;

    // One thread alone sees every controller in table order.
    ASSERT_TRUE(dll.GetHelioscantDSPs(controllers));
    EXPECT_EQ(Listers(controllers), lines);

    const std::unordered_set<std::string> known(lines.begin(), lines.end());
    std::atomic<int> strange{0};
    std::atomic<int> walked{0};
    const auto lister = [&] {
        for (int round = 0; round < 40; ++round) {
            dll.GetHelioscantDSPs(controllers);
            for (const std::string& line : Walk(controllers)) {
                ++walked;
                if (line.rfind("Lister ", 0) == 0 && known.count(line) == 0) {
                    ++strange;
                }
            }
        }
    };
    std::thread first(lister);
    std::thread second(lister);
    first.join();
    second.join();
    EXPECT_EQ(strange, 0);
    EXPECT_GT(walked, 0);
}

// A name lookup (a connect by name) refreshes the object's copy of the table. A list filled
// meanwhile in another thread is still every controller once, in table order, and the walk
// leaves no "No more dsps" error to the thread that connects.
TEST_F(LHSDspDllLists, AListFilledWhileAnotherThreadConnectsByNameIsWhole) {
    LHSDspDll dll(false);
    std::atomic<bool> listing{true};
    std::atomic<int> lookups{0};
    std::atomic<int> strayErrors{0};
    std::thread connecting([&] {
        // Bounded, should the lister never end.
        for (int i = 0; i < 1'000'000 && listing; ++i) {
            EXPECT_FALSE(dll.ConnectTo("no such controller", 0));
            ++lookups;
            const std::string error = dll.GetLastError().GetText();
            if (error == "No more dsps in current list!") {
                ++strayErrors;
            }
        }
    });
    DspNameList controllers;
    int fills = 0;
    int damaged = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (fills < 2000 && (fills < 100 || std::chrono::steady_clock::now() < end)) {
        ASSERT_TRUE(dll.GetHelioscantDSPs(controllers));
        if (Listers(controllers) != Lines()) {
            ++damaged;
        }
        ++fills;
    }
    listing = false;
    connecting.join();
    EXPECT_EQ(damaged, 0) << "of " << fills << " fills, with " << lookups << " lookups beside";
    EXPECT_EQ(strayErrors, 0);
    EXPECT_GT(lookups, 0);
}

}  // namespace
}  // namespace hsdsp
