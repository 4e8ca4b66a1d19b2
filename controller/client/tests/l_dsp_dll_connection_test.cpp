// A connection over streams in memory standing in for a controller's sockets: no network.
#include "controller/client/l_dsp_dll_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "controller/system/l_socket.h"
#include "testing/controller/memory_socket.h"
#include "testing/controller/socket_module_environment.h"

namespace hsdsp {
namespace {

using testing::MemorySocket;
using Bytes = std::vector<std::uint8_t>;

// Format versions 1 and 0, then the command port 5000.
const Bytes kHandshake = {1, 0, 254, 0x13, 0x88};

class ConnectionInMemory final : public LDspDllConnection {
  public:
    explicit ConnectionInMemory(Bytes commands) : commands_(std::move(commands)) {}
    MemorySocket* Commands() const { return commandSocket_; }

  protected:
    bool OpenTcp(LSocket& socket, std::uint32_t address, std::int32_t port,
                 std::int32_t /*timeout*/) override {
        const bool handshake = port == kHandshakePort;
        AMem<LiSocketBase> made =
            MemorySocket::Create(handshake ? kHandshake : commands_, address, port);
        auto* memory = static_cast<MemorySocket*>(made.GetData());
        if (handshake) {
            // The port must not arrive before this side has sent its versions: the write into
            // the shared block would drop it.
            memory->SetTrickle(std::chrono::milliseconds(1));
        } else {
            commandSocket_ = memory;
        }
        held_.push_back(made);
        socket.Adopt(made);
        return true;
    }

  private:
    Bytes commands_;
    MemorySocket* commandSocket_ = nullptr;
    std::vector<AMem<LiSocketBase>> held_;
};

// Each read of a reply may wait only what is left of one wait counted from the request, the
// results' reads included; fresh waits per read would let a trickling controller hold the call
// without limit.
TEST(LDspDllConnection, TheReplyWaitCountsFromTheRequestAcrossAllItsReads) {
    // No error, an unused word, then the value 1.0.
    ConnectionInMemory connection(Bytes{0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(connection.Connect(0x7F000001, AMemB()))
        << connection.GetError().GetText().GetText();
    ASSERT_NE(connection.Commands(), nullptr);
    connection.Commands()->SetTrickle(std::chrono::milliseconds(60));
    double value = 0;
    const CError reply = connection.GetGlobalValue(0, 5, value);
    ASSERT_FALSE(reply.IsError()) << reply.GetText().GetText();
    EXPECT_EQ(value, 1.0);
    const auto& calls = connection.Commands()->ReceiveCalls();
    ASSERT_GE(calls.size(), 13u);
    for (const MemorySocket::ReceiveCall& call : calls) {
        // Command time-out 0: the reply wait is 1000 ticks; a tick of rounding on each side.
        EXPECT_LE(call.timeout + call.msSinceSend / 10, 1002)
            << "a read " << call.msSinceSend << " ms after the request may wait " << call.timeout
            << " ticks";
    }
}

}  // namespace
}  // namespace hsdsp
