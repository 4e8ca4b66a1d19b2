// A socket implementation over bytes in memory, standing in for a controller's connection: it
// delivers its input as the peer would send it, answers a time-out at once when the input has
// run dry, and records what is sent. Replies can be queued to arrive one per pushed request,
// as a controller answers a request only once it has it, and be delivered in pieces of a few
// bytes, as TCP may hand them over. Nothing touches the network.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "controller/system/defines/a_mem.h"
#include "controller/system/li_socket_base.h"

namespace hsdsp::testing {

class MemorySocket final : public LiSocketBase {
  public:
    MemorySocket(std::vector<std::uint8_t> input, std::uint32_t peerAddress, std::int32_t peerPort);
    // A new implementation in a block of its own, for LSocket::Adopt.
    static AMem<LiSocketBase> Create(std::vector<std::uint8_t> input, std::uint32_t peerAddress,
                                     std::int32_t peerPort);

    // A read of the socket: the time-out it was given, and the milliseconds since the last send.
    struct ReceiveCall {
        std::int32_t timeout;
        std::int64_t msSinceSend;
    };

    // Each of replies joins the input when a request is pushed, the first with the first push.
    void QueueReplies(std::vector<std::vector<std::uint8_t>> replies);
    // At most this many bytes per receive; 0 delivers all the input there is.
    void SetPieceSize(std::int32_t bytes) { pieceSize_ = bytes; }

    const std::vector<std::uint8_t>& Sent() const { return sent_; }
    // From now on each read delivers one byte, after this long of real time; zero: all at once.
    void SetTrickle(std::chrono::milliseconds perByte) { trickle_ = perByte; }
    const std::vector<ReceiveCall>& ReceiveCalls() const { return receiveCalls_; }
    std::size_t Unread() const { return input_.size() - next_; }
    // Reads that waited for input, found it dry and answered a time-out (a poll is not one).
    int DryReads() const { return dryReads_; }
    int Pushes() const { return pushes_; }

    LBool GetLocalAddress(std::uint32_t& address, std::int32_t& port) override;
    LBool GetPeerAddress(std::uint32_t& address, std::int32_t& port) override;
    LBool Bind(std::uint32_t, std::int32_t) override { return kLTrue; }
    LBool Listen(std::int32_t) override { return kLFalse; }
    AMem<LiSocketBase> Accept(std::int32_t) override { return {}; }
    LBool Connect(std::uint32_t, std::int32_t, std::int32_t) override { return kLTrue; }
    LBool WaitConnected(std::int32_t) override { return kLTrue; }
    bool IsAlive() override { return true; }
    std::int32_t BytesReadable() override { return static_cast<std::int32_t>(Unread()); }
    std::int32_t Unsupported1() override { return -1; }
    std::int32_t Unsupported2() override { return -1; }
    std::int32_t Unsupported3() override { return -1; }
    std::int32_t Unsupported4() override { return -1; }
    std::int32_t Unsupported5() override { return -1; }
    std::int32_t GetReadHandle(std::intptr_t& handle) override;
    std::int32_t UnsupportedWithPointer1(void*) override { return -1; }
    std::int32_t GetWriteHandle(std::intptr_t& handle) override;
    std::int32_t UnsupportedWithPointer2(void*) override { return -1; }
    std::int32_t GetExceptHandle(std::intptr_t& handle) override;
    std::int32_t UnsupportedWithPointer3(void*) override { return -1; }
    std::int32_t UnsupportedWithPointer4(void*) override { return -1; }
    std::int32_t UnsupportedWithPointer5(void*) override { return -1; }
    std::int32_t UnsupportedWithPointer6(void*) override { return -1; }
    std::int32_t Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                         std::int32_t timeout, std::int32_t options) override;
    std::int32_t ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t timeout, std::int32_t options, std::uint32_t& address,
                             std::int32_t& port) override;
    std::int32_t Send(const void* data, std::int32_t length, std::int32_t timeout,
                      std::int32_t options) override;
    std::int32_t SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                        std::int32_t options, std::uint32_t address, std::int32_t port) override;
    LBool Push(std::int32_t) override;
    LBool PushLater() override { return kLTrue; }
    LBool FlushNow() override { return kLTrue; }
    LBool FlushLater() override { return kLTrue; }
    LBool Ignored1() override { return kLTrue; }
    LBool Ignored2() override { return kLTrue; }
    LBool PushOut(std::int32_t) override { return kLTrue; }
    LBool ShutdownReceive(LBool) override { return kLTrue; }
    LBool ShutdownSend() override { return kLTrue; }
    LBool Disconnect(std::int32_t) override { return kLTrue; }
    LBool Close() override { return kLTrue; }
    LBool Abort(std::int32_t) override { return kLTrue; }

  private:
    std::vector<std::uint8_t> input_;
    std::size_t next_ = 0;
    std::uint32_t peerAddress_;
    std::int32_t peerPort_;
    std::vector<std::uint8_t> sent_;
    std::vector<std::vector<std::uint8_t>> queued_;
    std::int32_t pieceSize_ = 0;
    int dryReads_ = 0;
    std::chrono::milliseconds trickle_{0};
    std::chrono::steady_clock::time_point lastSend_ = std::chrono::steady_clock::now();
    std::vector<ReceiveCall> receiveCalls_;
    int pushes_ = 0;
};

}  // namespace hsdsp::testing
