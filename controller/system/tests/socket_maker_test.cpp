// The socket facade makes its implementations with whatever maker was registered, and says so
// plainly when none was (this program links no socket module).
#include "controller/system/socket_maker.h"

#include <gtest/gtest.h>

#include <vector>

#include "controller/system/l_socket.h"
#include "controller/system/socket_status.h"
#include "testing/controller/memory_socket.h"

namespace hsdsp {
namespace {

std::vector<bool> asked;

AMem<LiSocketBase> RecordingMaker(bool stream) {
    asked.push_back(stream);
    return testing::MemorySocket::Create({}, 0x7F000001, 1);
}

TEST(SocketMaker, TheFacadeOpensWithTheRegisteredMakerAndRefusesWithoutOne) {
    ASSERT_FALSE(SocketMaker::IsRegistered());
    {
        LSocket socket;
        EXPECT_EQ(socket.Open(LSocket::kTcp, 0), 0);
        EXPECT_EQ(socket.GetStatus(), SocketStatus::kNotSupported);
    }

    asked.clear();
    EXPECT_EQ(SocketMaker::Register(&RecordingMaker), nullptr);
    {
        LSocket tcp;
        LSocket udp;
        EXPECT_NE(tcp.Open(LSocket::kTcp, 0), 0);
        EXPECT_NE(udp.Open(LSocket::kUdp, 0), 0);
        // Refused before any implementation is made.
        EXPECT_EQ(udp.Open(LSocket::kTcp, 1), 0);
        EXPECT_EQ(udp.GetStatus(), SocketStatus::kInvalidType);
    }
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(SocketMaker::Register(nullptr), &RecordingMaker);
}

}  // namespace
}  // namespace hsdsp
