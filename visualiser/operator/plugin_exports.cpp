// The three entry points of the Glowscope plug-in library.
#include "visualiser/operator/failure_report.h"
#include "visualiser/operator/glowscope.h"
#include "visualiser/operator/plugin_info.h"

using qv::guardEntry;
using qv::glowscope::reportFailureOf;

extern "C" {

DLLEXPORT void FillCHOPPluginInfo(CHOP_PluginInfo* info) {
    if (info == nullptr) {
        return;
    }
    guardEntry([&] { qv::glowscope::fillPluginInfo(*info); },
               reportFailureOf("FillCHOPPluginInfo"));
}

DLLEXPORT CHOP_CPlusPlusBase* CreateCHOPInstance(const OP_NodeInfo* info) {
    return guardEntry([&]() -> CHOP_CPlusPlusBase* { return new qv::glowscope::Glowscope(info); },
                      reportFailureOf("CreateCHOPInstance"));
}

DLLEXPORT void DestroyCHOPInstance(CHOP_CPlusPlusBase* instance) {
    // The base's destructor is protected: the instance is deleted as what it was made.
    guardEntry([&] { delete static_cast<qv::glowscope::Glowscope*>(instance); },
               reportFailureOf("DestroyCHOPInstance"));
}
}
