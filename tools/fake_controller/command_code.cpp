#include "tools/fake_controller/command_code.h"

namespace qv::fake_controller {

std::string_view commandName(std::int64_t code) {
    switch (code) {
        case kExeCmd:
            return "ExeCmd";
        case kSetGlobalValues:
            return "SetGlobalValues";
        case kSetGlobalText:
            return "SetGlobalText";
        case kGetGlobalValue:
            return "GetGlobalValue";
        case kGetNames:
            return "GetNames";
        case kSetPicture:
            return "SetPicture";
        case kSetFaderValues:
            return "SetFaderValues";
        case kGetFaderValues:
            return "GetFaderValues";
        case kSetSharedVars:
            return "SetSharedVars";
        case kGetSharedVars:
            return "GetSharedVars";
        case kGoto:
            return "Goto";
        case kSetFaderButtons:
            return "SetFaderButtons";
        case kGetFaderButtons:
            return "GetFaderButtons";
        case kGetGlobalValues:
            return "GetGlobalValues";
        case kSetDmxOut:
            return "SetDmxOut";
        case kGetEntries:
            return "GetEntries";
        case kGetEntryName:
            return "GetEntryName";
        case kLoadBoot:
            return "LoadBoot";
        default:
            return "unknown";
    }
}

}  // namespace qv::fake_controller
