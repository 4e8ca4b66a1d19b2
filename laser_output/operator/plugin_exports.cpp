// The three C entry points of the plug-in; nothing else is exported.
#include <new>

#include "CHOP_CPlusPlusBase.h"
#include "rayforge.h"

#ifndef QV_AUTHOR_NAME
#define QV_AUTHOR_NAME ""
#endif
#ifndef QV_AUTHOR_EMAIL
#define QV_AUTHOR_EMAIL ""
#endif

namespace {

void setText(TD::OP_String* target, const char* text) {
    if (target != nullptr) {
        target->setString(text);
    }
}

}  // namespace

extern "C" {

DLLEXPORT void FillCHOPPluginInfo(TD::CHOP_PluginInfo* info) {
    if (info == nullptr) {
        return;
    }
    try {
        info->apiVersion = TD::CHOPCPlusPlusAPIVersion;
        TD::OP_CustomOPInfo& op = info->customOPInfo;
        setText(op.opType, "Durirave");
        setText(op.opLabel, "QVT Laser");
        setText(op.authorName, QV_AUTHOR_NAME);
        setText(op.authorEmail, QV_AUTHOR_EMAIL);
        op.minInputs = 0;
        op.maxInputs = 0;
        op.majorVersion = 0;
        op.minorVersion = 6;
    } catch (...) {
    }
}

DLLEXPORT TD::CHOP_CPlusPlusBase* CreateCHOPInstance(const TD::OP_NodeInfo* info) {
    try {
        return new qv::laser::Rayforge(info);
    } catch (...) {
        return nullptr;
    }
}

DLLEXPORT void DestroyCHOPInstance(TD::CHOP_CPlusPlusBase* instance) {
    try {
        delete static_cast<qv::laser::Rayforge*>(instance);
    } catch (...) {
    }
}

}  // extern "C"
