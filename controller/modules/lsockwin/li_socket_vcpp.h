// The socket implementation over the system's IPv4 sockets: non-blocking TCP and UDP whose
// waits give SystemLock up, and a TCP send buffer of one segment that goes out on a push, a
// flush, when it is full, or from the socket module's timer tasks.
#pragma once

#include <cstdint>
#include <memory>

#include "controller/system/defines/a_mem.h"
#include "controller/system/defines/l_bool.h"
#include "controller/system/l_mutex.h"
#include "controller/system/li_socket_base.h"
#include "platform/ip_socket.h"

namespace hsdsp {

class LiSocketVCpp : public LiSocketBase, public std::enable_shared_from_this<LiSocketVCpp> {
  public:
    // One TCP segment of an Ethernet link.
    static constexpr std::int32_t kSendBufferSize = 1460;
    // The most that one drain pass reads and discards, so a peer that keeps sending cannot
    // hold SystemLock, and with it every framework thread.
    static constexpr std::int32_t kDrainPassBytes = 64 * 1024;

    // A new implementation object, null when out of memory; starts the socket module.
    static AMem<LiSocketBase> Create(bool stream);

    explicit LiSocketVCpp(bool stream);
    // Takes SystemLock, since the last reference may go on any thread, then closes.
    ~LiSocketVCpp() override;

    LBool GetLocalAddress(std::uint32_t& address, std::int32_t& port) override;
    LBool GetPeerAddress(std::uint32_t& address, std::int32_t& port) override;
    LBool Bind(std::uint32_t address, std::int32_t port) override;
    LBool Listen(std::int32_t backlog) override;
    AMem<LiSocketBase> Accept(std::int32_t timeout) override;
    LBool Connect(std::uint32_t address, std::int32_t port, std::int32_t timeout) override;
    LBool WaitConnected(std::int32_t timeout) override;
    bool IsAlive() override;
    std::int32_t BytesReadable() override;
    std::int32_t Unsupported1() override;
    std::int32_t Unsupported2() override;
    std::int32_t Unsupported3() override;
    std::int32_t Unsupported4() override;
    std::int32_t Unsupported5() override;
    std::int32_t GetReadHandle(std::intptr_t& handle) override;
    std::int32_t UnsupportedWithPointer1(void* pointer) override;
    std::int32_t GetWriteHandle(std::intptr_t& handle) override;
    std::int32_t UnsupportedWithPointer2(void* pointer) override;
    std::int32_t GetExceptHandle(std::intptr_t& handle) override;
    std::int32_t UnsupportedWithPointer3(void* pointer) override;
    std::int32_t UnsupportedWithPointer4(void* pointer) override;
    std::int32_t UnsupportedWithPointer5(void* pointer) override;
    std::int32_t UnsupportedWithPointer6(void* pointer) override;
    std::int32_t Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                         std::int32_t timeout, std::int32_t options) override;
    std::int32_t ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t timeout, std::int32_t options, std::uint32_t& address,
                             std::int32_t& port) override;
    std::int32_t Send(const void* data, std::int32_t length, std::int32_t timeout,
                      std::int32_t options) override;
    std::int32_t SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                        std::int32_t options, std::uint32_t address, std::int32_t port) override;
    LBool Push(std::int32_t unused) override;
    LBool PushLater() override;
    LBool FlushNow() override;
    LBool FlushLater() override;
    LBool Ignored1() override;
    LBool Ignored2() override;
    LBool PushOut(std::int32_t unused) override;
    LBool ShutdownReceive(LBool drain) override;
    LBool ShutdownSend() override;
    LBool Disconnect(std::int32_t timeout) override;
    LBool Close() override;
    LBool Abort(std::int32_t timeout) override;
    virtual std::int32_t AlwaysFails();

    // The socket module's timer steps (TCP only): every 100 ms drain and flush, finishing a
    // pending shutdown of the sending side; every 10 ms the later push or flush.
    void OnTimer100ms();
    void OnTimer10ms();

    // One pass of the drain: reads and discards what has arrived, at most kDrainPassBytes;
    // answers the bytes discarded. The peer's close ends the drain.
    std::int32_t DrainReceived();
    bool IsReceiveShut() const { return receiveShut_; }
    // Bytes waiting in the send buffer.
    std::int32_t GetBuffered() const { return buffered_; }
    bool IsStream() const { return stream_; }
    // Whether the system has TCP_NODELAY on for the socket now.
    bool HasNoDelay() const { return socket_ && socket_->noDelay(); }

  private:
    using Ready = qv::platform::IpSocket::Ready;
    using WaitFor = qv::platform::IpSocket::WaitFor;

    LBool CreateSocket();
    LBool EnsureSocket();
    LBool CanRead();
    LBool CanWrite();
    LBool WaitReadable(std::int32_t timeout);
    LBool WaitWritable(std::int32_t timeout);
    std::int32_t SendLoop(const void* data, std::int32_t length, std::int32_t timeout,
                          std::int32_t options, std::uint32_t address, std::int32_t port);
    std::int32_t WriteOut(std::int32_t timeout, bool noDelay);
    void Reset();
    // Waits r ticks for the socket, giving SystemLock up when r > 0.
    Ready WaitOn(WaitFor what, std::int32_t ticks);
    // Takes the buffered bytes out with the send lock, as Push and FlushNow do.
    LBool WriteOutLocked(bool noDelay, bool& requested);
    // Leaves the buffered bytes to the 10 ms timer task.
    LBool MarkLater(bool& later);
    LBool Failed(std::int32_t code);
    std::int32_t FailedCount(std::int32_t code);
    std::int32_t Unsupported(int line, std::int32_t answer);
    bool IsConnectingOrConnected() const { return connecting_ || connected_; }

    std::shared_ptr<qv::platform::IpSocket> socket_;
    const bool stream_;
    bool listening_ = false;
    bool connecting_ = false;
    bool connected_ = false;
    bool sendShutdownPending_ = false;
    bool sendShut_ = false;
    bool drainPending_ = false;
    bool receiveShut_ = false;
    std::uint32_t localAddress_ = 0;
    std::int32_t localPort_ = 0;
    bool bound_ = false;
    std::uint32_t peerAddress_ = 0;
    std::int32_t peerPort_ = 0;
    bool noDelay_ = false;
    bool sendBusy_ = false;
    LMutex sendLock_;
    std::uint8_t sendBuffer_[kSendBufferSize] = {};
    std::int32_t buffered_ = 0;
    bool flushRequested_ = false;
    bool pushRequested_ = false;
    bool pushLater_ = false;
    bool flushLater_ = false;
};

}  // namespace hsdsp
