// The three entry points the host looks up in the Showread library.
#include "picture_readers/common/plugin_info.h"
#include "picture_readers/showread/showread_op.h"

extern "C" {

DLLEXPORT void FillSOPPluginInfo(SOP_PluginInfo* info) {
    try {
        qv::readers::fillReaderPluginInfo(info, "Showread", "Show Read", "ShR");
    } catch (...) {
    }
}

DLLEXPORT SOP_CPlusPlusBase* CreateSOPInstance(const OP_NodeInfo* info) {
    try {
        return new qv::readers::Showread(info);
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
