/*
 * Turns a status code into its text by using the code as an index into a fixed table, with one
 * fallback text for codes outside it.
 */
#include "controller/system/socket_status.h"

#include <array>

namespace hsdsp {

namespace {

// The position is the code, so the order must follow the constants of SocketStatus: entry 10 is
// the text of kNotSupported, entry 18 that of kBusy.
constexpr std::array<const char*, 20> kTexts = {
    "Socket status: no error.",
    "Socket error: Invalid socket!",
    "Socket error: Invalid type!",
    "Socket error: Invalid protocol!",
    "Socket error: Out of memory!",
    "Socket error: Timeout!",
    "Socket error: Invalid!",
    "Socket error: General error!",
    "Socket error: Address in use!",
    "Socket error: Destination unreachable!",
    "Socket error: Operation not supported!",
    "Socket error: Broken pipe!",
    "Socket error: Not connected!",
    "Socket error: Connection reset!",
    "Socket error: Connection refused!",
    "Socket error: Connection aborted!",
    "Socket error: Connection shutdown!",
    "Socket error: Receive timeout!",
    "Socket error: Busy!",
    "Socket error: Unknown!",
};

}  // namespace

AString GetSocketStatusText(std::int32_t code) {
    // The table answers 0 to 19; -1 and 20 both get the fallback.
    if (code < 0 || code >= static_cast<std::int32_t>(kTexts.size()))
        return AString("Socket error: <unknown>?!");
    return AString(kTexts[static_cast<std::size_t>(code)]);
}

}  // namespace hsdsp
