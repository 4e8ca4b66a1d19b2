// One connection to a controller: the typed archive over its command socket, whether it is
// open, and the controller's address. The handshake opens it; every command is one request
// and one reply on it, each beginning with the controller's error object.
#pragma once

#include <cstdint>

#include "controller/client/dsp_float.h"
#include "controller/client/l_dsp_dll_base.h"
#include "controller/system/a_string.h"
#include "controller/system/c_error.h"
#include "controller/system/defines/a_mem.h"
#include "controller/system/h_array.h"
#include "controller/system/l_archive_socket.h"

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
    // then a second connection to the port the controller names. Every read and write goes
    // through buffer (or a block of the connection's own when it is null). False with the
    // reason in the archive's error.
    bool Connect(std::uint32_t address, const AMemB& buffer);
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
    // True when the reply or the archive holds an error; the archive's error then becomes the
    // reply and the connection is closed.
    bool TakeError(CError& reply);

    // The commands. Texts are in the controller character set; timeout is the command time-out
    // that the controller is told and that the reply is awaited for (plus 1000 ticks). Each
    // yields the reply's error, or "Invalid parameter!" with nothing sent when a range test
    // fails. Outputs are 0 (lists empty) when the reply holds an error.
    CError ExeCmd(std::int32_t timeout, const AString& commandLine);
    // Values for first..first+count-1; with count > 0 and no values, one zero value is sent.
    CError SetGlobalValues(std::int32_t timeout, std::int32_t first, std::int32_t count,
                           const DspFloat* values);
    CError SetGlobalText(std::int32_t timeout, const AString (&texts)[4], bool flag);
    CError GetGlobalValue(std::int32_t timeout, std::int32_t index, double& value);
    // kind: 0 catalogs, 1 pictures of the catalog, 2 animations.
    CError GetNames(std::int32_t timeout, std::int32_t kind, const AString& catalog,
                    HArray<AString>& names);
    CError SetPicture(std::int32_t timeout, const AString& catalog, const Pic& picture);
    CError SetFaderValues(std::int32_t first, std::int32_t count, const std::int16_t* values);
    CError GetFaderValues(std::int32_t first, std::int32_t count, std::int16_t* values);
    CError SetSharedVars(std::int32_t timeout, std::int32_t first, std::int32_t count,
                         const float* values);
    CError GetSharedVars(std::int32_t timeout, std::int32_t first, std::int32_t count,
                         float* values);
    CError Goto(std::int32_t timeout, std::int32_t a, std::int32_t b);
    CError SetFaderButtons(std::int32_t first, std::int32_t count, const std::uint8_t* states);
    CError GetFaderButtons(std::int32_t first, std::int32_t count, std::uint8_t* states);
    CError GetGlobalValues(std::int32_t timeout, std::int32_t first, std::int32_t count,
                           double* values);
    CError SetDmxOut(std::int32_t timeout, std::int32_t first, std::int32_t count,
                     const std::uint8_t* values);
    // One byte 0 or 1 per entry into flags[0..length-1]; a null flags still reads the reply.
    CError GetEntries(std::int32_t selector, std::uint8_t* flags, std::int32_t length);
    CError GetEntryName(std::int32_t selector, std::int32_t index, AString& name);
    // The text goes unconverted; one longer than 65535 bytes is refused.
    CError LoadBoot(const AString& text, std::int32_t number);

  protected:
    // Opens socket as a TCP connection to the address and port: the one place where the
    // connection makes its sockets, so that a stream in memory can stand in for a controller.
    virtual bool OpenTcp(LSocket& socket, std::uint32_t address, std::int32_t port);

  private:
    // Takes the handshake socket over; false with "Connection failed!" when its peer is unknown.
    bool AttachFirst(LSocket& socket);
    void AttachSecond(LSocket& socket);
    // A request goes only onto an open connection whose archive holds no error (a handshake
    // that failed leaves its error there): otherwise the error is yielded, the connection
    // closed, and nothing is written.
    bool Usable(CError& reply);
    // Which results of a reply are read: none, whatever the reply's error, or only without one.
    enum class Results { none, always, withoutError };
    // One command: the range test has passed; write puts the fields after the code, read takes
    // the results. The reply is awaited for wait + 1000 ticks. Yields the reply with the
    // archive's error taken over; outputs are the caller's to clear when it holds an error.
    template <class Write, class Read>
    CError Exchange(std::int32_t code, std::int32_t wait, Write&& write, Results results,
                    Read&& read);
    template <class Write>
    CError Exchange(std::int32_t code, std::int32_t wait, Write&& write) {
        return Exchange(code, wait, write, Results::none, [] {});
    }
    // Which values a range command reads: first..first+count-1, in 0..highest. With
    // sendsTimeout the request carries timeout, whatever its sign, and the reply is awaited for
    // it plus 1000 ticks; without, for 1000 ticks.
    struct Range {
        std::int32_t code = 0;
        bool sendsTimeout = false;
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
    AMemB buffer_;
};

}  // namespace hsdsp
