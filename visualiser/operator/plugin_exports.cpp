// The three entry points of the Glowscope plug-in library.
#include "glowscope.h"
#include "host_boundary.h"
#include "plugin_info.h"

extern "C" {

DLLEXPORT void FillCHOPPluginInfo(CHOP_PluginInfo* info) {
    if (info == nullptr) {
        return;
    }
    qv::glowscope::guardHostCall("FillCHOPPluginInfo",
                                 [&] { qv::glowscope::fillPluginInfo(*info); });
}

DLLEXPORT CHOP_CPlusPlusBase* CreateCHOPInstance(const OP_NodeInfo* info) {
    CHOP_CPlusPlusBase* instance = nullptr;
    qv::glowscope::guardHostCall("CreateCHOPInstance",
                                 [&] { instance = new qv::glowscope::Glowscope(info); });
    return instance;
}

DLLEXPORT void DestroyCHOPInstance(CHOP_CPlusPlusBase* instance) {
    // The base's destructor is protected: the instance is deleted as what it was made.
    qv::glowscope::guardHostCall("DestroyCHOPInstance",
                                 [&] { delete static_cast<qv::glowscope::Glowscope*>(instance); });
}
}
