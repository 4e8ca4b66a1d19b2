// The command codes of the controller's protocol, named after the library calls that send them.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::fake_controller {

enum CommandCode : std::int32_t {
    kExeCmd = 1,
    kSetGlobalValues = 8,
    kSetGlobalText = 10,
    kGetGlobalValue = 11,
    kGetNames = 19,
    kSetPicture = 22,
    kSetFaderValues = 25,
    kGetFaderValues = 26,
    kSetSharedVars = 27,
    kGetSharedVars = 28,
    kGoto = 29,
    kSetFaderButtons = 30,
    kGetFaderButtons = 31,
    kGetGlobalValues = 32,
    kSetDmxOut = 33,
    kGetEntries = 103,
    kGetEntryName = 104,
    kLoadBoot = 110,
};

// "ExeCmd", "SetGlobalValues", ...; "unknown" for any other code.
std::string_view commandName(std::int64_t code);

}  // namespace qv::fake_controller
