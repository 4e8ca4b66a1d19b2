// The three entry points the host looks up in the Pointread library.
#include "picture_readers/common/plugin_exports.h"
#include "picture_readers/pointread/pointread_op.h"

extern "C" {

DLLEXPORT void FillSOPPluginInfo(SOP_PluginInfo* info) {
    qv::readers::fillReaderPluginInfo(info, "Pointread", "Point Read", "PtR");
}

DLLEXPORT SOP_CPlusPlusBase* CreateSOPInstance(const OP_NodeInfo* info) {
    return qv::readers::createReader<qv::readers::Pointread>(info);
}

DLLEXPORT void DestroySOPInstance(SOP_CPlusPlusBase* instance) {
    qv::readers::destroyReader(instance);
}
}
