// The API object's name lists used from two threads at once. The object starts the process's
// discovery, which broadcasts: run only under scripts/isolated, with nothing but lo up. The
// test stops that discovery when it ends, so the tests after it hear none of its queries; that
// stop is for good, so the test runs once per process.
#include <gtest/gtest.h>

#include <atomic>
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

TEST(LHSDspDllLists, TwoThreadsListingTheControllersAtOnceEachGetWholeLines) {
    // The API object starts discovery, which broadcasts.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;
    struct StopDiscoveryAtEnd {
        ~StopDiscoveryAtEnd() { ProcessDspComHandler().Stop(); }
    } stopDiscoveryAtEnd;
    // What 300 announcements leave in the table, 10.7.a.b each.
    constexpr std::uint32_t kControllers = 300;
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < kControllers; ++i) {
        const std::uint32_t address = 0x0A070000U + i;
        const std::string name = "Lister " + std::to_string(i);
        ProcessDspTable().AddOrRefresh(AString(name.c_str()), address, 0);
        lines.push_back(name + " (10.7." + std::to_string(address >> 8 & 0xFF) + "." +
                        std::to_string(address & 0xFF) + ")");
    }
    // A controller without a name is left out of the list.
    ProcessDspTable().AddOrRefresh(AString(""), 0x0A07FF01U, 0);
    LHSDspDll dll(false);
    // One list for both threads, as the export has.
    DspNameList controllers;

    // One thread alone sees every controller in table order.
    ASSERT_TRUE(dll.GetHelioscantDSPs(controllers));
    std::vector<std::string> mine;
    for (const std::string& line : Walk(controllers)) {
        if (line.rfind("Lister ", 0) == 0) {
            mine.push_back(line);
        }
        EXPECT_EQ(line.find("(10.7.255.1)"), std::string::npos) << line;
    }
    EXPECT_EQ(mine, lines);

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

}  // namespace
}  // namespace hsdsp
