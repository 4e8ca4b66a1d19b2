// The status codes of the socket layer and their texts.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"

namespace hsdsp {

// The implementation sets 4, 5, 6, 7, 10, 12, 16 and 18; the facade 1, 2, 3, 4 and 10.
struct SocketStatus {
    static constexpr std::int32_t kNoError = 0;
    static constexpr std::int32_t kInvalidSocket = 1;
    static constexpr std::int32_t kInvalidType = 2;
    static constexpr std::int32_t kInvalidProtocol = 3;
    static constexpr std::int32_t kOutOfMemory = 4;
    static constexpr std::int32_t kTimeout = 5;
    static constexpr std::int32_t kInvalid = 6;
    static constexpr std::int32_t kGeneralError = 7;
    static constexpr std::int32_t kNotSupported = 10;
    static constexpr std::int32_t kNotConnected = 12;
    static constexpr std::int32_t kShutdown = 16;
    static constexpr std::int32_t kBusy = 18;
};

AString GetSocketStatusText(std::int32_t code);

}  // namespace hsdsp
