// The three entry points the host looks up in the Showread library.
#include "picture_readers/common/plugin_exports.h"
#include "picture_readers/showread/showread_op.h"

extern "C" {

DLLEXPORT void FillSOPPluginInfo(SOP_PluginInfo* info) {
    qv::readers::fillReaderPluginInfo(info, "Showread", "Show Read", "ShR");
}

DLLEXPORT SOP_CPlusPlusBase* CreateSOPInstance(const OP_NodeInfo* info) {
    return qv::readers::createReader<qv::readers::Showread>(info);
}

DLLEXPORT void DestroySOPInstance(SOP_CPlusPlusBase* instance) {
    qv::readers::destroyReader(instance);
}
}
