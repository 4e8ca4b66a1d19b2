// The connections of the library: one current connection on which every command runs, up to
// 10 idle ones to other controllers, the command time-out, and the outcome of the last
// operation. A command whose connection broke is run once more on a new connection to the same
// controller. Every operation holds the client's lock; requests run one at a time, which lets
// all connections share one I/O buffer.
#pragma once

#include <cstdint>

#include "controller/client/dsp_command.h"
#include "controller/client/dsp_float.h"
#include "controller/client/l_dsp_dll_base.h"
#include "controller/client/l_dsp_dll_connection_to_server.h"
#include "controller/system/a_string.h"
#include "controller/system/c_error.h"
#include "controller/system/defines/a_mem.h"
#include "controller/system/g_node_list.h"
#include "controller/system/h_array.h"
#include "controller/system/l_mutex.h"

namespace hsdsp {

class Pic;

class LDspDllClient : public LDspDllBase {
  public:
    static constexpr std::int32_t kMaxCachedConnections = 10;
    static constexpr std::int32_t kDefaultCommandTimeout = 1000;

    LDspDllClient() = default;
    LDspDllClient(const LDspDllClient&) = delete;
    LDspDllClient& operator=(const LDspDllClient&) = delete;
    virtual ~LDspDllClient();

    // Makes the connection to address current (a cached one, or a new one after the handshake)
    // and keeps the command time-out (ticks of 10 ms) for the following commands. A healthy
    // previous connection is parked in the cache. Yields the outcome; a failed handshake still
    // leaves its connection current, so the next command tries that address once more.
    CError Connect(std::uint32_t address, std::int32_t commandTimeout);
    // A new connection after its handshake, whatever the outcome (kept in its archive's error);
    // null only when it cannot be allocated.
    // A connection to address whose handshake takes at most handshakeTicks.
    AMem<LDspDllConnectionToServer> NewConnection(
        std::uint32_t address, std::int32_t handshakeTicks = LDspDllConnection::kIdleTimeout);
    // The frame of every request: BeginRequest before the first run, RetryRequest after each.
    bool BeginRequest();
    bool RetryRequest();
    // Drops every connection and the I/O buffer.
    void Disconnect();

    // The commands of the table in dsp_command.h on the current connection, each yielding the
    // outcome (also kept as the client error); those whose request carries the command
    // time-out send the client's. Texts are in the controller character set.
#define HSDSP_DSP_CLIENT_COMMAND(name, code, carries, results, parameters, arguments) \
    CError name parameters;
    HSDSP_DSP_COMMANDS(HSDSP_DSP_CLIENT_COMMAND)
#undef HSDSP_DSP_CLIENT_COMMAND

    CError GetError();
    std::int32_t GetCommandTimeout();
    // The current connection's controller, 0 without one.
    std::uint32_t GetCurrentAddress();
    // Whether the current connection is open.
    bool IsCurrentOpen();
    // The controllers of the parked connections, most recently parked first.
    HArray<std::uint32_t> GetCachedAddresses();

  private:
    // The one request path: runs command (given the connection and the command time-out) on
    // the current connection inside the request frame, under the lock.
    template <class Command>
    CError Send(Command command);
    // Unlinks and yields the parked connection to address, or null. Lock held.
    AMem<LDspDllConnectionToServer> TakeCached(std::uint32_t address);

    LMutex lock_;
    AMemB buffer_;
    CError error_;
    std::int32_t retryBudget_ = 0;
    AMem<LDspDllConnectionToServer> current_;
    std::int32_t commandTimeout_ = kDefaultCommandTimeout;
    GNodeList<LDspDllConnectionToServer> cache_;
};

}  // namespace hsdsp
