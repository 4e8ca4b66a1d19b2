// The three entry points the host looks up in the Pointread library.
#include "picture_readers/common/reader_plugin_info.h"
#include "picture_readers/pointread/pointread_op.h"
#include "platform/entry_guard.h"

using qv::guardEntry;

extern "C" {

// The type, label and icon belong to this reader; fillReaderPluginInfo sets the fields common to
// the readers.
DLLEXPORT void FillSOPPluginInfo(SOP_PluginInfo* info) {
    guardEntry([&] { qv::readers::fillReaderPluginInfo(info, "Pointread", "Point Read", "PtR"); });
}

// Allocated here and deleted in DestroySOPInstance, so both halves run in the same library.
DLLEXPORT SOP_CPlusPlusBase* CreateSOPInstance(const OP_NodeInfo* info) {
    return guardEntry([&]() -> SOP_CPlusPlusBase* { return new qv::readers::Pointread(info); });
}

DLLEXPORT void DestroySOPInstance(SOP_CPlusPlusBase* instance) {
    guardEntry([&] { delete instance; });
}
}
