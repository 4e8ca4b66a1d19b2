// The three entry points the host looks up in the Pointread library.
#include <new>

#include "picture_readers/common/plugin_info.h"
#include "picture_readers/pointread/pointread_op.h"

extern "C" {

DLLEXPORT void FillSOPPluginInfo(SOP_PluginInfo* info) {
    try {
        qv::readers::fillReaderPluginInfo(info, "Pointread", "Point Read", "PtR");
    } catch (...) {
    }
}

DLLEXPORT SOP_CPlusPlusBase* CreateSOPInstance(const OP_NodeInfo* info) {
    try {
        return new qv::readers::Pointread(info);
    } catch (...) {
        return nullptr;
    }
}

DLLEXPORT void DestroySOPInstance(SOP_CPlusPlusBase* instance) {
    try {
        delete instance;
    } catch (...) {
    }
}
}
