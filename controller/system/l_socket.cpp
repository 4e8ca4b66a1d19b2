/*
 * Forwards socket calls to a shared implementation, mostly through WithImplementation, which takes
 * SystemLock, keeps a reference of its own and fails with a fixed value when the facade is empty.
 * Two counts are at work: references keep the object in memory, while its user count decides when
 * Close or Abort really ends the socket. Open and Adopt start that count at 1 and Attach adds one.
 * Once a facade has let go, GetStatus answers from the facade's own status_.
 */
#include "controller/system/l_socket.h"

#include <algorithm>

#include "controller/system/l_mutex_lock.h"
#include "controller/system/socket_maker.h"
#include "controller/system/socket_status.h"
#include "controller/system/system_lock.h"

namespace hsdsp {

// The local reference matters even without letGo: a wait for another lock inside the call gives
// SystemLock up, and another thread could then close this facade while the object is still in use.
template <class Result, class Call>
Result LSocket::WithImplementation(Result none, Call call, bool letGo) {
    LMutexLock hold(SystemLock);
    // Declared after the lock so it is dropped while the lock is still held.
    const AMem<LiSocketBase> held = implementation_;
    if (letGo)
        implementation_.Reset();
    if (!held) {
        status_ = SocketStatus::kInvalidSocket;
        return none;
    }
    return call(*held.GetData());
}

LSocket::~LSocket() {
    // Not forced, so other facades that share the implementation keep their socket open.
    Close(kLFalse);
}

LBool LSocket::Open(std::int32_t protocol, std::int32_t options) {
    LMutexLock hold(SystemLock);
    // Runs before the checks, so a refused Open has still closed the old socket. SystemLock is
    // recursive, so the nested lock in Close only adds a level.
    Close(kLFalse);
    if (options != 0) {
        status_ = SocketStatus::kInvalidType;
        return kLFalse;
    }
    if (protocol != kTcp && protocol != kUdp) {
        status_ = SocketStatus::kInvalidProtocol;
        return kLFalse;
    }
    if (!SocketMaker::IsRegistered()) {
        status_ = SocketStatus::kNotSupported;
        return kLFalse;
    }
    AMem<LiSocketBase> created = SocketMaker::Make(protocol == kTcp);
    if (!created) {
        status_ = SocketStatus::kOutOfMemory;
        return kLFalse;
    }
    created->SetUsers(1);
    status_ = created->GetStatus();
    implementation_.Take(created);
    return kLTrue;
}

bool LSocket::Attach(LSocket& other) {
    LMutexLock hold(SystemLock);
    // Attaching to the implementation already held changes nothing; counting this facade twice
    // would keep the socket open after its last Close.
    if (!(implementation_ == other.implementation_)) {
        // Tested again after each Close, because the facade could be filled anew if SystemLock is
        // given up during the call.
        while (implementation_)
            Close(kLFalse);
        implementation_ = other.implementation_;
        status_ = other.status_;
        if (implementation_)
            implementation_->SetUsers(implementation_->GetUsers() + 1);
    }
    return static_cast<bool>(implementation_);
}

void LSocket::Adopt(AMem<LiSocketBase> implementation) {
    LMutexLock hold(SystemLock);
    while (implementation_)
        Close(kLFalse);
    // Checked after the closing, so adopting null also leaves the facade empty.
    if (!implementation) {
        status_ = SocketStatus::kInvalidSocket;
        return;
    }
    implementation->SetUsers(1);
    status_ = implementation->GetStatus();
    implementation_.Take(implementation);
}

LBool LSocket::GetPeer(std::uint32_t& address, std::int32_t& port) {
    // Cleared first, so the caller reads zeros rather than old values when there is no
    // implementation.
    address = 0;
    port = 0;
    return WithImplementation(kLFalse,
                              [&](LiSocketBase& s) { return s.GetPeerAddress(address, port); });
}

LBool LSocket::Bind(std::uint32_t address, std::int32_t port) {
    return WithImplementation(kLFalse, [&](LiSocketBase& s) { return s.Bind(address, port); });
}

LBool LSocket::Connect(std::uint32_t address, std::int32_t port, std::int32_t timeout) {
    return WithImplementation(kLFalse,
                              [&](LiSocketBase& s) { return s.Connect(address, port, timeout); });
}

std::int32_t LSocket::Receive(void* buffer, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t timeout, std::int32_t options) {
    return WithImplementation(
        -1, [&](LiSocketBase& s) { return s.Receive(buffer, minimum, maximum, timeout, options); });
}

std::int32_t LSocket::ReceiveFrom(void* buffer, std::int32_t minimum, std::int32_t maximum,
                                  std::int32_t timeout, std::int32_t options,
                                  std::uint32_t& address, std::int32_t& port) {
    return WithImplementation(-1, [&](LiSocketBase& s) {
        return s.ReceiveFrom(buffer, minimum, maximum, timeout, options, address, port);
    });
}

std::int32_t LSocket::Send(const void* data, std::int32_t length, std::int32_t timeout,
                           std::int32_t options) {
    return WithImplementation(
        -1, [&](LiSocketBase& s) { return s.Send(data, length, timeout, options); });
}

std::int32_t LSocket::SendTo(const void* data, std::int32_t length, std::int32_t timeout,
                             std::int32_t options, std::uint32_t address, std::int32_t port) {
    return WithImplementation(-1, [&](LiSocketBase& s) {
        return s.SendTo(data, length, timeout, options, address, port);
    });
}

LBool LSocket::Flush(std::int32_t unused) {
    return WithImplementation(kLFalse, [&](LiSocketBase& s) { return s.Push(unused); });
}

LBool LSocket::FlushLater() {
    return WithImplementation(kLFalse, [](LiSocketBase& s) { return s.FlushLater(); });
}

LBool LSocket::Shutdown(LBool drain) {
    return WithImplementation(kLFalse, [&](LiSocketBase& s) {
        // Two separate statements, so that sending is shut down even when shutting down receiving
        // fails.
        const LBool received = s.ShutdownReceive(drain);
        const LBool sent = s.ShutdownSend();
        return ToLBool(received != 0 && sent != 0);
    });
}

LBool LSocket::Close(LBool force) {
    return WithImplementation(
        kLFalse,
        [&](LiSocketBase& s) {
            // With two facades the first Close lowers the count to 1 and returns true with the
            // socket still open; the second reaches 0 and closes it. The lower bound keeps a count
            // of 0 from turning negative.
            s.SetUsers(std::max(s.GetUsers() - 1, 0));
            if (s.GetUsers() != 0 && force == 0)
                return kLTrue;
            // A forced close gets here with users left, and they then share a closed socket.
            const LBool closed = s.Close();
            // The facade has already let go, so the outcome must be copied for a later GetStatus.
            status_ = s.GetStatus();
            return closed;
        },
        true);
}

LBool LSocket::Abort(std::int32_t timeout, LBool force) {
    return WithImplementation(
        kLFalse,
        [&](LiSocketBase& s) {
            LBool aborted = kLTrue;
            // Tested before the count is lowered, so 1 means that this facade is the last user;
            // with 2 the call only gives up its share and returns true.
            if (s.GetUsers() < 2 || force != 0) {
                aborted = s.Abort(timeout);
                status_ = s.GetStatus();
            }
            s.SetUsers(std::max(s.GetUsers() - 1, 0));
            return aborted;
        },
        true);
}

std::int32_t LSocket::GetStatus() const {
    LMutexLock hold(SystemLock);
    return implementation_ ? implementation_->GetStatus() : status_;
}

AString LSocket::GetStatusText() const {
    return GetSocketStatusText(GetStatus());
}

}  // namespace hsdsp
