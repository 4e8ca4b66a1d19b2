// Start-up of the socket module.
#include "controller/modules/lsockwin/l_sock_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/modules/lsockwin/li_socket_vcpp.h"
#include "controller/system/l_mutex_lock.h"
#include "controller/system/l_socket.h"
#include "controller/system/system_lock.h"
#include "controller/system/tasks.h"
#include "platform/message_box.h"
#include "testing/controller/socket_module_environment.h"

namespace hsdsp {
namespace {

// The tasks are looked up by name, so the pointers taken after the first open must come back
// unchanged after the second; a start-up that ran again and made new tasks would show as a
// different pointer.
TEST(LSockWin, TheFirstSocketStartsBothTimerTasksOnce) {
    LSocket first;
    ASSERT_NE(first.Open(LSocket::kTcp, 0), 0);
    EXPECT_TRUE(LSockWin::IsInitialised());
    EXPECT_TRUE(LSockWin::IsRunning());
    LTask* slow = TaskGetCurrent("LSockWin: TimerTask_100ms");
    LTask* fast = TaskGetCurrent("LSockWin: TimerTask_10ms");
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(fast, nullptr);
    LSocket second;
    ASSERT_NE(second.Open(LSocket::kUdp, 0), 0);
    EXPECT_EQ(TaskGetCurrent("LSockWin: TimerTask_100ms"), slow);
    EXPECT_EQ(TaskGetCurrent("LSockWin: TimerTask_10ms"), fast);
}

TEST(LSockWin, AFullRegistryLeavesFurtherSocketsOut) {
    std::vector<AMem<LiSocketBase>> sockets;
    // Declared after the vector, so the lock is given back before the sockets left in the vector
    // are destroyed.
    LMutexLock hold(SystemLock);
    const auto bindOne = [&] {
        sockets.push_back(LiSocketVCpp::Create(true));
        return sockets.back()->Bind(0x7F000001, 0) != 0;
    };
    // The loop goes by the registry's own count, not by the sockets made here, since the registry
    // is shared by the whole process.
    while (LSockWin::RegistryCount() < LSockWin::kRegistrySlots)
        ASSERT_TRUE(bindOne());
    const LiSocketVCpp* last = LSockWin::RegistryEntry(LSockWin::kRegistrySlots - 1);
    ASSERT_TRUE(bindOne());
    ASSERT_TRUE(bindOne());
    EXPECT_EQ(LSockWin::RegistryCount(), LSockWin::kRegistrySlots);
    EXPECT_EQ(LSockWin::RegistryEntry(LSockWin::kRegistrySlots - 1), last);
    // One left out closes without touching the registry; one in it frees a slot.
    sockets.back()->Close();
    EXPECT_EQ(LSockWin::RegistryCount(), LSockWin::kRegistrySlots);
    // The last two sockets in the vector got no slot, so the third from the end holds the last
    // slot: with n sockets registered here the vector has n + 2, and index n - 1 is meant.
    sockets[sockets.size() - 3]->Close();
    EXPECT_EQ(LSockWin::RegistryCount(), LSockWin::kRegistrySlots - 1);
}

// What the fake start-up grants for version 2.0 and for 1.1; 0 refuses.
struct Grants {
    static inline std::uint16_t for20 = 0;
    static inline std::uint16_t for11 = 0;
    static inline std::vector<std::uint16_t> asked;

    static bool Start(std::uint16_t version, std::uint16_t& granted) {
        asked.push_back(version);
        // The low byte is the major version, so 0x0002 is 2.0 and 0x0101 is 1.1.
        granted = version == 0x0002 ? for20 : for11;
        return granted != 0;
    }
};

TEST(LSockWin, ReportsASocketsVersionThatCannotBeHad) {
    std::vector<std::string> reports;
    qv::platform::setMessageBoxResponder([&](const char* text, const char*, auto) {
        reports.emplace_back(text);
        return qv::platform::MessageBoxAnswer::yes;
    });
    const struct {
        std::uint16_t for20;
        std::uint16_t for11;
        std::vector<std::uint16_t> asked;
        int line;  // 0: no report
    } cases[] = {
        {0x0002, 0, {0x0002}, 0},
        {0, 0x0101, {0x0002, 0x0101}, 0},
        {0x0101, 0x0101, {0x0002, 0x0101}, 0},
        {0, 0, {0x0002, 0x0101}, 80},
        {0x0202, 0x0001, {0x0002, 0x0101}, 102},
    };
    for (const auto& c : cases) {
        Grants::for20 = c.for20;
        Grants::for11 = c.for11;
        Grants::asked.clear();
        reports.clear();
        LSockWin::StartSockets(&Grants::Start);
        EXPECT_EQ(Grants::asked, c.asked) << c.for20 << "/" << c.for11;
        if (c.line == 0) {
            EXPECT_TRUE(reports.empty()) << c.for20 << "/" << c.for11;
            continue;
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("File:  modules/lsockwin\r  Line:  " + std::to_string(c.line)),
                  std::string::npos)
            << reports[0];
        EXPECT_NE(reports[0].find("Unsupported version of winsock.dll!\n"), std::string::npos);
    }
    qv::platform::setMessageBoxResponder({});
}

}  // namespace
}  // namespace hsdsp
