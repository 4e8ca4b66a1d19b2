// Move-only owner of one socket handle: closes it when it goes. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/shared/receiver_calls.h"

namespace qv::platform {

// A handle_ of kNoSocket means that nothing is owned; a move leaves that value behind, so two
// owners never close the same handle.
class OwnedSocket {
  public:
    OwnedSocket() = default;
    // Takes the handle over: the caller must not close it any more.
    explicit OwnedSocket(std::intptr_t handle) : handle_(handle) {}
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    OwnedSocket(OwnedSocket&& other) noexcept
        : handle_(std::exchange(other.handle_, receiver_calls::kNoSocket)) {}
    OwnedSocket& operator=(OwnedSocket&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, receiver_calls::kNoSocket);
        }
        return *this;
    }
    ~OwnedSocket() { close(); }

    // Only lent; it is valid no longer than this object owns it.
    std::intptr_t get() const { return handle_; }

  private:
    void close() {
        // handle_ is cleared before closeSocket() runs, so a repeated close() does nothing.
        if (handle_ != receiver_calls::kNoSocket)
            receiver_calls::closeSocket(std::exchange(handle_, receiver_calls::kNoSocket));
    }

    std::intptr_t handle_ = receiver_calls::kNoSocket;
};

}  // namespace qv::platform
