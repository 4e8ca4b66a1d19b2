// The socket that the rest of the library holds by value: a shared reference to an
// implementation and a status of its own for when it has none. Every operation runs under
// SystemLock and holds a counted reference to the implementation while it calls into it.
// Addresses and ports are in host order; time-outs in ticks of 10 ms.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"
#include "controller/system/defines/a_mem.h"
#include "controller/system/defines/l_bool.h"
#include "controller/system/li_socket_base.h"

namespace hsdsp {

class LSocket {
  public:
    static constexpr std::int32_t kTcp = 6;
    static constexpr std::int32_t kUdp = 17;

    // Send options: push now (TCP_NODELAY on), push later, flush now, flush later, and take
    // nothing new while bytes wait in the buffer.
    static constexpr std::int32_t kPush = 0x0001;
    static constexpr std::int32_t kPushLater = 0x0002;
    static constexpr std::int32_t kFlush = 0x0004;
    static constexpr std::int32_t kFlushLater = 0x0008;
    static constexpr std::int32_t kOnlyWhenEmpty = 0x1000;

    LSocket() = default;
    LSocket(const LSocket&) = delete;
    LSocket& operator=(const LSocket&) = delete;
    // Closes (not forced) and lets the implementation go.
    virtual ~LSocket();

    // Closes what the facade holds, then makes a TCP (6) or UDP (17) implementation with the
    // registered maker (status 10 when no socket module registered one); options other than 0
    // are refused. The system's socket is made on first need.
    LBool Open(std::int32_t protocol, std::int32_t options);
    // Shares the other facade's implementation as one more user; true when it holds one then.
    bool Attach(LSocket& other);
    // Closes what the facade holds, then becomes the only user of an implementation made
    // elsewhere (an in-memory stream in tests and fuzz targets).
    void Adopt(AMem<LiSocketBase> implementation);
    LBool GetPeer(std::uint32_t& address, std::int32_t& port);
    LBool Bind(std::uint32_t address, std::int32_t port);
    LBool Connect(std::uint32_t address, std::int32_t port, std::int32_t timeout);
    std::int32_t Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                         std::int32_t timeout, std::int32_t options);
    std::int32_t ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t timeout, std::int32_t options, std::uint32_t& address,
                             std::int32_t& port);
    std::int32_t Send(const void* data, std::int32_t length, std::int32_t timeout,
                      std::int32_t options);
    std::int32_t SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                        std::int32_t options, std::uint32_t address, std::int32_t port);
    LBool Flush(std::int32_t unused);
    LBool FlushLater();
    // Shuts receiving (draining what still comes when asked) and then sending.
    LBool Shutdown(LBool drain);
    // Lets the implementation go; the last user, or a forced close, closes the socket.
    LBool Close(LBool force);
    // Lets the implementation go; with fewer than two users, or forced, aborts it first.
    LBool Abort(std::int32_t timeout, LBool force);
    std::int32_t GetStatus() const;
    AString GetStatusText() const;

  private:
    // Runs call on the implementation under SystemLock, holding a reference to it; with
    // letGo the facade lets go of it first. Without one, status 1 and none.
    template <class Result, class Call>
    Result WithImplementation(Result none, Call call, bool letGo = false);

    AMem<LiSocketBase> implementation_;
    std::int32_t status_ = 1;
};

}  // namespace hsdsp
