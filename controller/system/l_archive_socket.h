// The typed archive over a TCP socket: every socket call waits at most the archive's time-out,
// and the socket's own segment buffer decides when bytes leave unless a flush asks.
#pragma once

#include <cstdint>
#include <optional>

#include "controller/system/defines/l_bool.h"
#include "controller/system/l_archive_base.h"
#include "controller/system/l_socket.h"
#include "controller/system/tick_deadline.h"

namespace hsdsp {

class LArchiveSocket : public LArchiveBase {
  public:
    static constexpr std::int32_t kDefaultTimeout = 1500;

    LArchiveSocket() = default;
    // Writes out what the write buffer holds (no push); the socket closes when this was its
    // last user, sending what it still buffers.
    ~LArchiveSocket() override;

    // Ticks of 10 ms that each following socket call may wait; a negative count is 0. Ends a
    // reply wait.
    void SetTimeout(std::int32_t ticks);
    // The reads of one reply together take at most ticks from now, however the reply trickles
    // or floods in: once that time has passed a read fails, bytes pending or not. Until the
    // next write, SetTimeout or Attach.
    void StartReplyWait(std::int32_t ticks);
    std::int32_t GetTimeout() const { return timeout_; }
    // Moves to the other socket's implementation: what is pending goes to the old one, and
    // what was buffered from the old one is dropped.
    void Attach(LSocket& socket);
    // Writes out and pushes at once (TCP_NODELAY on): a reply is awaited.
    void FlushRequest();
    // Writes out and leaves the rest to the socket module's 10 ms task: no reply is awaited.
    void FlushNoReply();
    // Flushes as a request, then closes the socket; true when the archive holds no error.
    LBool Close(LBool force) override;

    std::int32_t UnbufferedReadRaw(void* buffer, std::int32_t minimum,
                                   std::int32_t maximum) override;
    std::int32_t UnbufferedWriteRaw(const void* data, std::int32_t length) override;

    LSocket& GetSocket() { return socket_; }

    // Most bytes of stale input that DiscardPendingInput drops.
    static constexpr std::int32_t kMostDiscarded = 1 << 20;

    // Drops what the read buffer holds and what the socket has already received, without
    // waiting: before a request is written, nothing that waits can be its reply. False when it
    // stopped at kMostDiscarded: a peer that sent that much unasked is out of step, and the
    // rest of its input would be read as the next reply.
    bool DiscardPendingInput();

  private:
    // The socket's status text becomes the archive's error.
    void SetSocketError();
    // What the next socket read may wait: nothing once the archive holds an error (only what
    // has arrived is taken), else what is left of the reply wait or the time-out.
    std::int32_t ReadWait() const;

    LSocket socket_;
    std::int32_t timeout_ = kDefaultTimeout;
    std::int32_t sendOptions_ = 0;
    std::int32_t receiveOptions_ = 0;
    std::optional<TickDeadline> replyDeadline_;
};

}  // namespace hsdsp
