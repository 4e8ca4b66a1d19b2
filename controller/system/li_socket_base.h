// The socket implementation interface behind the LSocket facade. Every operation runs under
// SystemLock; the facade counts its users.
#pragma once

#include <cstdint>

#include "controller/system/defines/a_mem.h"
#include "controller/system/defines/l_bool.h"
#include "controller/system/g_node.h"

namespace hsdsp {

class LiSocketBase : public GNode {
  public:
    LiSocketBase();
    ~LiSocketBase() override;
    LiSocketBase(const LiSocketBase&) = delete;
    LiSocketBase& operator=(const LiSocketBase&) = delete;

    // The implementations that exist now, of every kind: tests check that none is left behind.
    static std::int32_t LiveCount();

    // The slots keep the order, reserved and unsupported ones included, of the table every
    // socket implementation of the framework has filled: a call lands in the slot an
    // implementation built against that table expects, so slots are never dropped or moved,
    // only left reserved or unsupported (each unsupported one reports its own fixed line).
    virtual std::int32_t Reserved1() { return 0; }
    virtual std::int32_t Reserved2() { return 0; }
    virtual std::int32_t Reserved3() { return 0; }

    virtual LBool GetLocalAddress(std::uint32_t& address, std::int32_t& port) = 0;
    virtual LBool GetPeerAddress(std::uint32_t& address, std::int32_t& port) = 0;
    virtual LBool Bind(std::uint32_t address, std::int32_t port) = 0;
    virtual LBool Listen(std::int32_t backlog) = 0;
    // A new connected implementation, or null.
    virtual AMem<LiSocketBase> Accept(std::int32_t timeout) = 0;
    virtual LBool Connect(std::uint32_t address, std::int32_t port, std::int32_t timeout) = 0;
    virtual LBool WaitConnected(std::int32_t timeout) = 0;
    virtual bool IsAlive() = 0;
    virtual std::int32_t BytesReadable() = 0;
    virtual std::int32_t Unsupported1() = 0;
    virtual std::int32_t Unsupported2() = 0;
    virtual std::int32_t Unsupported3() = 0;
    virtual std::int32_t Unsupported4() = 0;
    virtual std::int32_t Unsupported5() = 0;
    // 0 with the system's handle, or -1 with the invalid one.
    virtual std::int32_t GetReadHandle(std::intptr_t& handle) = 0;
    virtual std::int32_t UnsupportedWithPointer1(void* pointer) = 0;
    virtual std::int32_t GetWriteHandle(std::intptr_t& handle) = 0;
    virtual std::int32_t UnsupportedWithPointer2(void* pointer) = 0;
    virtual std::int32_t GetExceptHandle(std::intptr_t& handle) = 0;
    virtual std::int32_t UnsupportedWithPointer3(void* pointer) = 0;
    virtual std::int32_t UnsupportedWithPointer4(void* pointer) = 0;
    virtual std::int32_t UnsupportedWithPointer5(void* pointer) = 0;
    virtual std::int32_t UnsupportedWithPointer6(void* pointer) = 0;
    // Counts of bytes, -1 on failure; time-outs in ticks of 10 ms.
    virtual std::int32_t Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                 std::int32_t timeout, std::int32_t options) = 0;
    virtual std::int32_t ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                     std::int32_t timeout, std::int32_t options,
                                     std::uint32_t& address, std::int32_t& port) = 0;
    virtual std::int32_t Send(const void* data, std::int32_t length, std::int32_t timeout,
                              std::int32_t options) = 0;
    virtual std::int32_t SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                                std::int32_t options, std::uint32_t address, std::int32_t port) = 0;
    virtual LBool Push(std::int32_t unused) = 0;
    virtual LBool PushLater() = 0;
    virtual LBool FlushNow() = 0;
    virtual LBool FlushLater() = 0;
    virtual LBool Ignored1() = 0;
    virtual LBool Ignored2() = 0;
    virtual LBool PushOut(std::int32_t unused) = 0;
    virtual LBool ShutdownReceive(LBool drain) = 0;
    virtual LBool ShutdownSend() = 0;
    virtual LBool Disconnect(std::int32_t timeout) = 0;
    virtual LBool Close() = 0;
    virtual LBool Abort(std::int32_t timeout) = 0;

    // The facades that have the object open.
    std::int32_t GetUsers() const { return users_; }
    void SetUsers(std::int32_t users) { users_ = users; }
    // The code of the last failure (SocketStatus).
    std::int32_t GetStatus() const { return status_; }
    void SetStatus(std::int32_t status) { status_ = status; }

  private:
    std::int32_t users_ = 0;
    std::int32_t status_ = 0;
};

}  // namespace hsdsp
