// Every command reply of a controller connection, and the handshake's, over a stream in memory
// standing in for the controller's sockets: no network. Layout: a mode byte (top bit: the rest
// is the handshake's stream), up to three commands of three bytes (code, two parameters), then
// the command connection's stream. Oracles: a reply holding an error leaves every output 0 or
// empty; names, entry names, flags and button states stay within their bounds; a reply cut
// short costs at most a couple of time-outs, not one per missing value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "controller/client/l_dsp_dll_connection.h"
#include "controller/system/l_socket.h"
#include "fuzz/fuzz_bytes.h"
#include "testing/controller/memory_socket.h"

using namespace hsdsp;
using hsdsp::testing::MemorySocket;
using qv::fuzz::check;

namespace {

constexpr std::uint32_t kController = 0x7F000001;
// Format versions 1 and 0, then the command port 5000.
const std::vector<std::uint8_t> kHandshake = {1, 0, 254, 0x13, 0x88};
// Waits that a cut reply may cost: the read that finds the stream dry, and one more at most.
constexpr int kMostDryReads = 2;

class ConnectionInMemory final : public LDspDllConnection {
  public:
    ConnectionInMemory(std::vector<std::uint8_t> handshake, std::vector<std::uint8_t> commands)
        : handshake_(std::move(handshake)), commands_(std::move(commands)) {}

    int DryReads() const {
        int n = 0;
        for (const AMem<LiSocketBase>& s : sockets_) {
            n += static_cast<const MemorySocket*>(s.GetData())->DryReads();
        }
        return n;
    }
    void ForgetDryReads() { dryBefore_ = DryReads(); }
    int NewDryReads() const { return DryReads() - dryBefore_; }

  protected:
    bool OpenTcp(LSocket& socket, std::uint32_t address, std::int32_t port) override {
        const bool first = port == kHandshakePort;
        // The command stream is the controller's answer: it arrives once the first request is
        // out, and what that reply leaves unread is dropped before the next request.
        AMem<LiSocketBase> made = first
                                      ? MemorySocket::Create(handshake_, address, port)
                                      : MemorySocket::Create(commands_, address, port,
                                                             MemorySocket::Arrival::afterFirstSend);
        sockets_.push_back(made);
        socket.Adopt(made);
        return true;
    }

  private:
    std::vector<std::uint8_t> handshake_;
    std::vector<std::uint8_t> commands_;
    std::vector<AMem<LiSocketBase>> sockets_;
    int dryBefore_ = 0;
};

template <class T>
bool allZero(const T* values, std::int32_t count) {
    return std::all_of(values, values + count, [](T v) { return v == T{}; });
}

void runCommand(ConnectionInMemory& connection, std::uint8_t code, std::uint8_t a, std::uint8_t b) {
    // Ranges inside and just outside the valid ones, so the range tests run too.
    const std::int32_t first = a % 70;
    const std::int32_t count = b % 70;
    switch (code % 10) {
        case 0:
            connection.ExeCmd(0, AString("PLAY 1"));
            break;
        case 1: {
            double value = 7;
            const CError reply = connection.GetGlobalValue(0, a, value);
            check(!reply.IsError() || value == 0, "a failed global value reads 0");
            break;
        }
        case 2: {
            HArray<AString> names;
            const CError reply = connection.GetNames(0, a % 3, AString("Show"), names);
            check(!reply.IsError() || names.GetCount() == 0, "a failed name list is empty");
            check(names.GetCount() <= LDspDllConnection::kMaxNames, "at most the names allowed");
            break;
        }
        case 3: {
            std::int16_t values[70];
            std::fill_n(values, 70, std::int16_t{9});
            if (connection.GetFaderValues(first, count, values).IsError() && count > 0 &&
                first + count <= 64) {
                check(allZero(values, count), "failed fader values read 0");
            }
            break;
        }
        case 4: {
            float values[70];
            std::fill_n(values, 70, 9.0f);
            if (connection.GetSharedVars(0, first, count, values).IsError() && count > 0 &&
                first + count <= 64) {
                check(allZero(values, count), "failed shared variables read 0");
            }
            break;
        }
        case 5: {
            std::uint8_t states[70];
            std::fill_n(states, 70, std::uint8_t{9});
            const CError reply = connection.GetFaderButtons(first, count, states);
            if (count > 0 && first + count <= 64) {
                for (std::int32_t i = 0; i < count; ++i) {
                    check(states[i] <= 1, "button states are 0 or 1");
                    check(!reply.IsError() || states[i] == 0, "failed button states read 0");
                }
            }
            break;
        }
        case 6: {
            double values[70];
            std::fill_n(values, 70, 9.0);
            if (connection.GetGlobalValues(0, first, count, values).IsError() && count > 0) {
                check(allZero(values, count), "failed global values read 0");
            }
            break;
        }
        case 7: {
            std::uint8_t flags[70];
            std::fill_n(flags, 70, std::uint8_t{9});
            connection.GetEntries(a, flags, count);
            for (std::int32_t i = 0; i < count; ++i) {
                check(flags[i] <= 1, "entry flags are 0 or 1");
            }
            check(std::all_of(flags + count, flags + 70, [](std::uint8_t f) { return f == 9; }),
                  "no flag written past the length given");
            break;
        }
        case 8: {
            AString name("old");
            const CError reply = connection.GetEntryName(a, b, name);
            check(name.GetLength() <= LDspDllConnection::kMaxEntryNameLength,
                  "entry names keep at most their limit");
            check(!reply.IsError() || name.GetLength() == 0, "a failed entry name is empty");
            break;
        }
        default: {
            const AString texts[4] = {AString("a"), AString("b"), AString("c"), AString("d")};
            connection.SetGlobalText(0, texts, b & 1);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::FuzzBytes in(data, size);
    const std::uint8_t mode = in.u8();
    const bool fuzzHandshake = (mode & 0x80) != 0;
    struct Command {
        std::uint8_t code, a, b;
    };
    std::vector<Command> commands(static_cast<std::size_t>(1 + mode % 3));
    for (Command& c : commands) {
        c = {in.u8(), in.u8(), in.u8()};
    }
    std::vector<std::uint8_t> stream = in.restCopy();

    ConnectionInMemory connection(fuzzHandshake ? stream : kHandshake,
                                  fuzzHandshake ? std::vector<std::uint8_t>{} : stream);
    const bool connected = connection.Connect(kController, AMemB());
    check(connected || !fuzzHandshake || connection.HasError(), "a failed handshake says why");
    check(connection.NewDryReads() <= kMostDryReads, "a cut handshake costs few time-outs");
    // After a failed handshake every command must fail at once, with its outputs cleared.
    for (const Command& c : commands) {
        connection.ForgetDryReads();
        runCommand(connection, c.code, c.a, c.b);
        check(connection.NewDryReads() <= kMostDryReads, "a cut reply costs few time-outs");
    }
    return 0;
}
