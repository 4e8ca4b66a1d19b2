// One connection to a controller: the typed archive over its command socket, whether it is
// open, and the controller's address. The handshake opens it; every command is one request
// and one reply on it, each beginning with the controller's error object.
#pragma once

#include <cstdint>
#include <optional>

#include "controller/client/dsp_command.h"
#include "controller/client/dsp_float.h"
#include "controller/client/l_dsp_dll_base.h"
#include "controller/system/a_string.h"
#include "controller/system/c_error.h"
#include "controller/system/defines/a_mem.h"
#include "controller/system/h_array.h"
#include "controller/system/l_archive_socket.h"
#include "controller/system/tick_deadline.h"

namespace hsdsp {

class LSocket;
class Pic;

class LDspDllConnection : public LDspDllBase {
  public:
    // The port of the handshake; the controller names the port of the command connection.
    static constexpr std::int32_t kHandshakePort = 8204;
    // One TCP segment's payload: the read and write buffer of every connection of a client.
    static constexpr std::int32_t kBufferSize = 1460;
    // Ticks of 10 ms for connecting, the handshake, reading results and between requests.
    static constexpr std::int32_t kIdleTimeout = 1000;
    // The reply to a boot load is awaited this much longer than others.
    static constexpr std::int32_t kLoadBootWait = 30000;
    // Most names a name-list reply may announce; more fails the request.
    static constexpr std::int32_t kMaxNames = 65535;
    // Most bytes that the names of one name-list reply may hold together: names are short (a
    // picture's has 14 characters), so this is room for the most names of that length.
    static constexpr std::int32_t kMaxNameListBytes = 1 << 20;
    // The part of an entry name that is kept.
    static constexpr std::int32_t kMaxEntryNameLength = 1000;

    LDspDllConnection() = default;
    LDspDllConnection(const LDspDllConnection&) = delete;
    LDspDllConnection& operator=(const LDspDllConnection&) = delete;
    virtual ~LDspDllConnection() { Abort(); }

    // The handshake: a TCP connection to the handshake port, the exchange of format versions,
    // then a second connection to the port the controller names, all within handshakeTicks
    // (at most kIdleTimeout) from the call however slowly the controller answers. Every read
    // and write goes through buffer (or a block of the connection's own when it is null).
    // False with the reason in the archive's error.
    bool Connect(std::uint32_t address, const AMemB& buffer,
                 std::int32_t handshakeTicks = kIdleTimeout);
    // Closes the connection for good: state 0, socket closed, buffer let go.
    void Abort();

    bool IsOpen() const { return state_ == 1; }
    std::int16_t GetState() const { return state_; }
    std::uint32_t GetPeerAddress() const { return peer_; }
    const CError& GetError() const { return archive_.GetError(); }
    bool HasError() const { return archive_.IsError(); }

    // Sends what the request methods wrote and reads the reply's error object. The whole reply,
    // its results included, is awaited for wait + 1000 ticks from here (a negative wait counts
    // as 0). A failure of the archive becomes the reply and closes the connection.
    CError Request(std::int32_t wait, bool suppressReply = false);
    // A command's requests on this connection: StartCommand forgets the last one's deadline;
    // LimitRepliesTo makes every reply of this command end by end at the latest (a repeat on
    // a new connection keeps the deadline of the first attempt); ReplyDeadline is the deadline
    // of this command's last request, none before its first.
    void StartCommand();
    void LimitRepliesTo(const TickDeadline& end) { replyLimit_ = end; }
    const std::optional<TickDeadline>& ReplyDeadline() const { return replyDeadline_; }
    // True when the reply or the archive holds an error; the archive's error then becomes the
    // reply and the connection is closed.
    bool TakeError(CError& reply);

    // The commands of the table in dsp_command.h. Texts are in the controller character set;
    // timeout is the command time-out that the controller is told and that the reply is
    // awaited for (plus 1000 ticks). Each yields the reply's error, or "Invalid parameter!"
    // with nothing sent when a range test fails. Outputs are 0 (lists empty) when the reply
    // holds an error. SetGlobalValues with count > 0 and no values sends one zero value;
    // GetNames lists catalogs (kind 0), the pictures of the catalog (1) or animations (2);
    // GetEntries puts one byte 0 or 1 per entry into flags[0..length-1] and with a null flags
    // still reads the reply; LoadBoot sends its text unconverted and refuses one longer than
    // 65535 bytes.
#define HSDSP_DSP_CONNECTION_COMMAND(name, code, carries, results, parameters, arguments) \
    CError name HSDSP_DSP_CONNECTION_PARAMETERS(carries, parameters);
    HSDSP_DSP_COMMANDS(HSDSP_DSP_CONNECTION_COMMAND)
#undef HSDSP_DSP_CONNECTION_COMMAND

  protected:
    // Opens socket as a TCP connection to the address and port within timeout ticks: the one
    // place where the connection makes its sockets, so that a stream in memory can stand in
    // for a controller.
    virtual bool OpenTcp(LSocket& socket, std::uint32_t address, std::int32_t port,
                         std::int32_t timeout);

  private:
    // Takes the handshake socket over; false with "Connection failed!" when its peer is unknown.
    bool AttachFirst(LSocket& socket);
    void AttachSecond(LSocket& socket);
    // A request goes only onto an open connection whose archive holds no error (a handshake
    // that failed leaves its error there): otherwise the error is yielded, the connection
    // closed, and nothing is written.
    bool Usable(CError& reply);
    // One command: the range test has passed; the code and, when the table says so, the
    // time-out go first, write puts the command's own fields after them, and read takes the
    // results the table names. Yields the reply with the archive's error taken over; outputs
    // are the caller's to clear when it holds an error.
    template <class Write, class Read>
    CError Exchange(const DspCommand& command, std::int32_t timeout, Write&& write, Read&& read);
    template <class Write>
    CError Exchange(const DspCommand& command, std::int32_t timeout, Write&& write) {
        return Exchange(command, timeout, write, [] {});
    }
    // Which values a range command reads: first..first+count-1, in 0..highest.
    struct Range {
        const DspCommand& command;
        std::int32_t timeout = 0;
        std::int32_t first = 0;
        std::int32_t count = 0;
        std::int32_t highest = 0;
    };
    // A command that reads the values of the range, each with readOne. The values are 0 when
    // the reply holds an error.
    template <class T, class ReadOne>
    CError GetRange(const Range& range, T* values, ReadOne readOne);

    LArchiveSocket archive_;
    std::int16_t state_ = 0;
    std::uint32_t peer_ = 0;
    std::optional<TickDeadline> replyLimit_;
    std::optional<TickDeadline> replyDeadline_;
    AMemB buffer_;
};

}  // namespace hsdsp
