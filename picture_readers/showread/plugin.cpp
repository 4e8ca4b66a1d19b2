// The three entry points the host looks up in the Showread library.
#include "picture_readers/common/reader_plugin_info.h"
#include "picture_readers/showread/showread_op.h"
#include "platform/entry_guard.h"

using qv::guardEntry;

extern "C" {

DLLEXPORT void FillSOPPluginInfo(SOP_PluginInfo* info) {
    guardEntry([&] { qv::readers::fillReaderPluginInfo(info, "Showread", "Show Read", "ShR"); });
}

DLLEXPORT SOP_CPlusPlusBase* CreateSOPInstance(const OP_NodeInfo* info) {
    // The explicit return type makes guardEntry's answer a null SOP_CPlusPlusBase pointer when the
    // constructor throws, which the host can tell from an instance.
    return guardEntry([&]() -> SOP_CPlusPlusBase* { return new qv::readers::Showread(info); });
}

DLLEXPORT void DestroySOPInstance(SOP_CPlusPlusBase* instance) {
    // delete ignores a null instance, so a failed creation may end up here too.
    guardEntry([&] { delete instance; });
}
}
